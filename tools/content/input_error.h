#pragma once
// The one exception type the content tools raise for bad input. Its message is a single line
// that names the place (file, row and column, cell, byte offset) and the rule that was broken,
// ready to be printed on stderr as it is.

#include <stdexcept>

namespace content {

class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace content
