// The models' setters' common first step: store a new value and say whether it differs from the old one.
#pragma once

namespace orvane {

template <typename T>
bool assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace orvane
