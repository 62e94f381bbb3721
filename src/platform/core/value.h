// Arguments of operations called by name: named messages, calls bound in data (buttons,
// animation events) and delayed calls.
#pragma once

#include <string>
#include <variant>

namespace engine {

class Object;
class Component;

using Value = std::variant<std::monostate, bool, int, float, std::string, Object*, Component*>;

}  // namespace engine
