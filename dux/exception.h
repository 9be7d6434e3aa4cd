// The base of every failure in the system: an exception with a UTF-16 message and a class name,
// which the error box and the worker's error entries show.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "dux/text.h"

namespace dux {

class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}
  // A failure the system reported: its error code travels with the exception, since the thread's last
  // error does not survive what runs between the failure and the handler.
  Exception(String message, uint32_t systemCode) : Exception(std::move(message)) { systemCode_ = systemCode; }
  const String& Message() const noexcept { return message_; }
  // The system's error code behind the failure; 0 when the system did not give one.
  uint32_t SystemCode() const noexcept { return systemCode_; }
  const char* what() const noexcept override { return utf8_.c_str(); }
  // The class name shown beside the message, as the crash reporter would.
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  String message_;
  std::string utf8_;
  uint32_t systemCode_ = 0;
};

// Declares an exception class `Name` deriving from `Base` that reports its own class name.
#define DUX_DECLARE_EXCEPTION(Name, Base)                             \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

DUX_DECLARE_EXCEPTION(EStreamError, Exception);
DUX_DECLARE_EXCEPTION(EReadError, EStreamError);
DUX_DECLARE_EXCEPTION(EWriteError, EStreamError);
DUX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
DUX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
DUX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
DUX_DECLARE_EXCEPTION(EConvertError, Exception);

// An operating-system failure: the system's message for the code, and the code itself.
class EOSError : public Exception {
 public:
  EOSError(uint32_t code, String message) : Exception(std::move(message)), code_(code) {}
  uint32_t Code() const noexcept { return code_; }
  const char* ClassName() const noexcept override { return "EOSError"; }

 private:
  uint32_t code_;
};

}  // namespace dux
