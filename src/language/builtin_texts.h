#pragma once
#include <span>
#include <string_view>
namespace velmora {
struct BuiltinText {
    int number;
    std::string_view text;  // UTF-8
};
// The product's English texts, sorted by number; every number not listed holds " ".
std::span<const BuiltinText> builtinTexts();
}  // namespace velmora
