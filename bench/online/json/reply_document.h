#pragma once
#include <cstddef>
#include <string>

// A JSON document shaped like the support site's replies (the account-bridge members, then a long list
// of notification objects with texts, whole numbers, booleans and nulls), at least minBytes long.
std::string makeReplyDocument(size_t minBytes);
