// SPDX-License-Identifier: MIT
#pragma once
/// How a payload of the bus is named and printed in traces.
///
/// The built-in payloads (bool, int, float, text, scene object) are handled
/// here. The owner of any other payload type gives, next to the type:
///   template <> struct BusPayloadTypeName<SkinData*> { static constexpr const char* value = "SkinData"; };
///   std::string BusPayloadText(SkinData* const& skin);   // in the type's namespace, found by ADL
/// Both are needed only where a raise on that channel is compiled.

#include <concepts>
#include <cstdint>
#include <string>

namespace engine {
class SceneObject;
}

namespace contrail {

/// `value` is the payload kind's name in traces; "?" marks a type whose owner
/// has not named it.
template <class T>
struct BusPayloadTypeName {
  static constexpr const char* value = "?";
};
template <>
struct BusPayloadTypeName<bool> {
  static constexpr const char* value = "bool";
};
template <>
struct BusPayloadTypeName<int32_t> {
  static constexpr const char* value = "int";
};
template <>
struct BusPayloadTypeName<float> {
  static constexpr const char* value = "float";
};
template <>
struct BusPayloadTypeName<std::string> {
  static constexpr const char* value = "string";
};
template <>
struct BusPayloadTypeName<engine::SceneObject*> {
  static constexpr const char* value = "object";
};

// The built-in kinds match their own type exactly, so a pointer payload whose
// owner has not yet written its own text never falls back to the bool form.
template <std::same_as<bool> B>
std::string BusPayloadText(const B& value) {
  return value ? "true" : "false";
}
template <std::same_as<int32_t> I>
std::string BusPayloadText(const I& value) {
  return std::to_string(value);
}
/// The shortest text that reads back as the same float ("90", "0.5").
std::string BusPayloadText(const float& value);
std::string BusPayloadText(const std::string& value);
/// The object's name, or "null".
std::string BusPayloadText(engine::SceneObject* const& object);

}  // namespace contrail
