// Virtual dispatch, templates, operator overloading and references: what a C++ compiler makes of small classes.
extern "C" {
#include "minilib.h"
}

// Builds 48 pseudo-random shapes, sorts them by area through virtual calls, prints each one and
// totals their areas and corners. The shapes live as pointers in a fixed-size stack that main
// fills, sorts in place, reads by index and finally empties. Sizes and areas are fixed-point
// values, printed as raw integers. Storage from new comes from malloc, while delete runs the
// destructor and gives no memory back.
void* operator new(size_t size) { return malloc(size); }
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}

namespace {

struct Fixed {
    int raw;  // 16.16
    static Fixed of(int whole) { return Fixed{whole * 65536}; }
    Fixed operator+(Fixed other) const { return Fixed{raw + other.raw}; }
    // The product carries 32 fraction bits, so it is formed in 64 bits before the shift drops 16:
    // 3.0 * 2.0 is 196608 * 131072 >> 16 = 393216, which is 6.0.
    Fixed operator*(Fixed other) const { return Fixed{static_cast<int>((static_cast<int64_t>(raw) * other.raw) >> 16)}; }
    bool operator<(Fixed other) const { return raw < other.raw; }
};

class Shape {
public:
    virtual ~Shape() = default;
    virtual Fixed area() const = 0;
    virtual const char* name() const = 0;
    virtual int corners() const { return 0; }
};

class Rect : public Shape {
public:
    Rect(Fixed w, Fixed h) : w_(w), h_(h) {}
    Fixed area() const override { return w_ * h_; }
    const char* name() const override { return "rect"; }
    int corners() const override { return 4; }

private:
    Fixed w_, h_;
};

class Triangle : public Shape {
public:
    Triangle(Fixed base, Fixed height) : base_(base), height_(height) {}
    // Raw 32768 is one half, so base 3 and height 5 give 983040 * 32768 >> 16 = 491520, or 7.5.
    Fixed area() const override { return base_ * height_ * Fixed{32768}; }
    const char* name() const override { return "triangle"; }
    int corners() const override { return 3; }

private:
    Fixed base_, height_;
};

class Circle : public Shape {
public:
    explicit Circle(Fixed r) : r_(r) {}
    Fixed area() const override { return r_ * r_ * Fixed{205887}; }  // pi in 16.16
    const char* name() const override { return "circle"; }

private:
    Fixed r_;
};

template <typename T, int N>
class Stack {
public:
    bool push(const T& value) {
        if (size_ == N) return false;
        items_[size_++] = value;
        return true;
    }
    // Needs a non-empty stack: unlike push, neither this nor the index operator checks its bounds.
    T pop() { return items_[--size_]; }
    int size() const { return size_; }
    T& operator[](int i) { return items_[i]; }

private:
    T items_[N];
    int size_ = 0;
};

template <typename T, typename Less>
void insertionSort(T* items, int count, Less less) {
    for (int i = 1; i < count; ++i) {
        T key = items[i];
        int j = i - 1;
        // Testing j first keeps items[-1] from being read. A strict less stops at equal items, so
        // they keep their order.
        while (j >= 0 && less(key, items[j])) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = key;
    }
}

template <typename T>
T sumAll(Stack<T, 64>& stack) {
    T total{};
    for (int i = 0; i < stack.size(); ++i) total = total + stack[i];
    return total;
}

}  // namespace

int main(void) {
    uint32_t seed = 12345;
    Stack<Shape*, 64> shapes;
    for (int i = 0; i < 48; ++i) {
        Fixed a = Fixed::of(static_cast<int>(next_random(&seed) % 20) + 1);
        // Drawn even for a circle, which ignores it, so each shape takes three numbers from the
        // sequence. Sizes of at most 20 keep the largest area, 400 * 205887 = 82354800, within an
        // int.
        Fixed b = Fixed::of(static_cast<int>(next_random(&seed) % 20) + 1);
        switch (next_random(&seed) % 3) {
        case 0: shapes.push(new Rect(a, b)); break;
        case 1: shapes.push(new Triangle(a, b)); break;
        default: shapes.push(new Circle(a)); break;
        }
    }

    insertionSort(&shapes[0], shapes.size(), [](const Shape* x, const Shape* y) { return x->area() < y->area(); });

    Stack<Fixed, 64> areas;
    int corners = 0;
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape& shape = *shapes[i];
        areas.push(shape.area());
        corners += shape.corners();
        out_str(shape.name());
        out_char(' ');
        out_int(shape.area().raw);
        out_char('\n');
    }
    out_label("corners", corners);
    out_label("total", sumAll(areas).raw);

    int popped = 0;
    while (shapes.size() > 0) {
        // Deleting through the base pointer relies on Shape's virtual destructor. Popping takes
        // the largest area first.
        delete shapes.pop();
        ++popped;
    }
    out_label("deleted", popped);
    out_flush();
    // At most 48 * 4 = 192 corners arise, so the remainder leaves the count unchanged and it fits
    // an exit status.
    return corners % 251;
}
