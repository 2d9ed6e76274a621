#pragma once
// Errors raised to callers for bad arguments, and the assert for programmer errors.
#include <stdexcept>
#include <string>

namespace td {

// A bad argument. what() is the message alone; the parameter's name is kept apart.
class ArgumentException : public std::invalid_argument {
public:
    ArgumentException(std::string paramName, const std::string& message)
        : std::invalid_argument(message), _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

// An argument outside the values the operation understands; carries the offending value as text.
class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(std::string paramName, std::string actualValue, const std::string& message)
        : ArgumentException(std::move(paramName), message), _actualValue(std::move(actualValue)) {}
    const std::string& ActualValue() const { return _actualValue; }

private:
    std::string _actualValue;
};

// A text that could not be read as the value it should hold.
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void AssertFailed(const char* condition, const char* hint, const char* file, int line);

}  // namespace td

// Programmer errors: the hint says how to fix the caller.
#define TD_ASSERT(condition, hint) \
    ((condition) ? static_cast<void>(0) : ::td::AssertFailed(#condition, hint, __FILE__, __LINE__))
