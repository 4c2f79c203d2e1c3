-- A day's work for the interpreter, every result printed so that two runs compare byte for byte: integer and
-- floating-point arithmetic, the math library, tables, sorting, strings, closures, coroutines and errors. Nothing
-- printed depends on addresses, clocks or the order of a hash table. The first argument scales the work (default 1).
local scale = math.tointeger(tonumber(arg and arg[1]) or 1)

-- Integers: a sieve, 64-bit wrap-around, floor division and modulo of negatives, shifts and bit operations.
local function sieve(n)
  local composite, count, sum = {}, 0, 0
  for i = 2, n do
    if not composite[i] then
      count, sum = count + 1, sum + i
      for j = i * i, n, i do composite[j] = true end
    end
  end
  return count, sum
end
print("sieve", sieve(200000 * scale))

local hash = 0
for i = 1, 100000 * scale do hash = (hash * 31 + i) ~ (hash >> 7) end
print("hash", hash, string.format("%x", hash), hash % 1000003)
print("division", 7 // 2, -7 // 2, 7 % -3, -7 % 3, math.mininteger // -1, math.maxinteger + 1 == math.mininteger)
print("bits", 0xFF << 56, -1 >> 60, ~0, 5 & 3, 5 | 3, 5 ~ 3, 1 << 64, 3 >> -1)

-- Floating point: series that round at every step, the math library, conversions and formatting.
local function series(n)
  local pi, e, harmonic, term = 0.0, 1.0, 0.0, 1.0
  for k = 0, n do
    pi = pi + (k % 2 == 0 and 4 or -4) / (2 * k + 1)
    harmonic = harmonic + 1 / (k + 1)
    if k > 0 and k < 30 then
      term = term / k
      e = e + term
    end
  end
  return pi, e, harmonic
end
local pi, e, harmonic = series(200000 * scale)
print(string.format("series %.15f %.15f %.12g", pi, e, harmonic))
-- Arithmetic and square roots are exact to the last bit everywhere; the C library's transcendental functions are
-- within an ulp of the truth, and newlib's and glibc's differ there, so they are printed to 12 digits.
print(string.format("math %.17g %.17g %.17g %.17g", math.sqrt(2), math.fmod(10.5, 3), 1e300 * 1e-310, 2 ^ -1074))
print(string.format("libm %.12g %.12g %.12g %.12g %.12g %.12g %g", math.sin(1), math.exp(1), math.log(10),
                    math.atan(1, 2), 2 ^ 0.5, math.cos(1e6), math.huge))
print("rounding", math.floor(-3.5), math.ceil(-3.5), math.floor(2 ^ 40 + 0.5), math.tointeger(3.0), 3 // 0.0,
      -3 % math.huge, 5.5 % -2, math.abs(-0.0))
print("convert", 1e15, 1e16, 2 ^ 63, -2 ^ 63 == math.mininteger, 0.1 + 0.2, 100 / 3, 1 / 3, 1 / 0, -1 / 0, 1e308 * 10)
print(string.format("formats %5.1f|%-10.3e|%g|%g|%g|%a|%.0f|%.3f", 3.14159, 12345.678, 1e-5, 1e20, 0.0001, 1.0, 2.5,
                    -0.0005))
print("parse", tonumber("0x1p4"), tonumber("  12.5e2 "), tonumber("1e400"), tonumber("9007199254740993"),
      tonumber("0x7fffffffffffffff"), math.type(2 ^ 53), 2 ^ 53 == 2 ^ 53 + 1, tostring(1e100))
local sum = 0.0
for i = 1, 100000 * scale do sum = sum + math.sqrt(i) * math.sin(i / 1000) end
print(string.format("sum %.6f", sum))

-- Tables: records sorted by a comparison closure, removal and insertion, a hash part counted by string keys.
local seed = 42
local function random()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed
end
local items = {}
for i = 1, 20000 * scale do items[i] = {key = random() % 1000, id = i} end
table.sort(items, function(a, b)
  if a.key ~= b.key then return a.key < b.key end
  return a.id < b.id
end)
print("sorted", #items, items[1].key, items[1].id, items[#items].key, items[#items].id)
local counts = {}
for _, item in ipairs(items) do
  local name = "k" .. item.key % 37
  counts[name] = (counts[name] or 0) + 1
end
local names = {}
for name in pairs(counts) do names[#names + 1] = name end
table.sort(names)
local parts = {}
for _, name in ipairs(names) do parts[#parts + 1] = name .. "=" .. counts[name] end
print("counts", #names, table.concat(parts, ",", 1, 8))
for _ = 1, 1000 do table.remove(items, 1) end
table.insert(items, 1, {key = -1, id = 0})
print("removed", #items, items[1].key, items[2].key, select("#", table.unpack({1, 2, nil, 4}, 1, 4)))

-- Strings: building with concat, gsub with patterns and a function, find, match, rep, reverse, byte and char.
local buffer = {}
for i = 1, 5000 * scale do buffer[#buffer + 1] = string.format("%d:%s;", i, string.rep("ab", i % 5)) end
local text = table.concat(buffer)
print("text", #text, text:sub(1, 30), text:sub(-20))
local replaced, count = text:gsub("(%d+):(a?b?)", function(digits, letters) return letters:upper() .. #digits end)
print("gsub", count, #replaced, replaced:sub(1, 40))
print("find", text:find("4999:", 1, true), text:match("(%d+):abababab;"), ("x"):rep(3, "-"), text:find("%d%d%d%d%d"))
local words = {}
for word in ("the quick brown fox jumps over the lazy dog"):gmatch("%a+") do words[#words + 1] = word:reverse() end
print("words", table.concat(words, " "), string.byte("A"), string.char(72, 105), ("%q"):format("a\nb\0c"))

-- Closures and calls: counters with their own state, memoised and plain recursion, varargs, coroutines.
local function counter()
  local n = 0
  return function(step)
    n = n + (step or 1)
    return n
  end
end
local first, second = counter(), counter()
for _ = 1, 1000 * scale do
  first()
  second(2)
end
print("closures", first(), second(0))
local memo = {}
local function fib(n)
  if n < 2 then return n end
  if memo[n] then return memo[n] end
  local value = fib(n - 1) + fib(n - 2)
  memo[n] = value
  return value
end
print("fib", fib(90), fib(30) / fib(29))
local function slowfib(n)
  if n < 2 then return n end
  return slowfib(n - 1) + slowfib(n - 2)
end
print("slowfib", slowfib(22 + scale))
local function varargs(...) return select("#", ...), ... end
print("varargs", varargs(1, nil, "three"))
local squares = {}
local generator = coroutine.wrap(function()
  for i = 1, 5 do coroutine.yield(i * i) end
end)
for i = 1, 5 do squares[i] = generator() end
print("coroutine", table.concat(squares, " "))

-- Errors: values thrown and caught, messages of the virtual machine, metatables.
local ok, thrown = pcall(function() error({code = 7}) end)
print("pcall", ok, type(thrown), thrown.code, select(2, pcall(error, "plain", 0)))
print("error", pcall(function() return 1 + {} end))
local vector = setmetatable({x = 3, y = 4}, {
  __add = function(a, b) return a.x + b.x, a.y + b.y end,
  __len = function(v) return math.sqrt(v.x * v.x + v.y * v.y) end,
  __tostring = function(v) return "(" .. v.x .. ", " .. v.y .. ")" end,
})
print("metatables", vector + vector, #vector, tostring(vector))
print("utf8", utf8.char(72, 228, 8364), utf8.len("h\xc3\xa4ll\xe2\x82\xac"), #utf8.char(8364))
