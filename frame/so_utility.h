// Small string helper of the authored data.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace frame {

/// An argument check failed; `ParamName` names the argument.
class ArgumentException : public std::invalid_argument {
  public:
    ArgumentException(const std::string& message, std::string paramName)
        : std::invalid_argument(message), ParamName(std::move(paramName)) {}
    std::string ParamName;
};

/// A required argument was null.
class ArgumentNullException : public ArgumentException {
  public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
};

struct SO_Utility {
    /// `input` with its first character upper-cased and the rest unchanged. Throws
    /// ArgumentNullException for a null input and ArgumentException ("input cannot be empty")
    /// for an empty one, both naming the argument "input".
    static std::string FirstCharToUpper(const char* input);
    static std::string FirstCharToUpper(std::string_view input);
};

}  // namespace frame
