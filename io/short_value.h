#pragma once
// A value as a message shows it: whole when short, else its first 32
// characters, "..." and its length, so that a stray megabyte on one line
// never floods a message: "00000000000000000000000000000000... (70000
// characters)".
#include <string>
#include <string_view>

std::string ShortValue(std::string_view value);
