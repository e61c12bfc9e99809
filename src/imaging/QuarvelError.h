#pragma once

#include <stdexcept>
#include <string>

namespace quarvel {

// Every failure the core reports to a caller is one of these; the window shows
// what() in a message box, the command-line tool prints it.
class QuarvelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No memory could be had for something the user asked for (a picture, a
// table); the message says for what.
class OutOfMemoryError : public QuarvelError {
public:
    using QuarvelError::QuarvelError;
};

}  // namespace quarvel
