/*
 * Runs work inside a chain of catch clauses that turns whatever it throws into a code, and keeps
 * the failure's text in a string of the calling thread until that thread's next call replaces or
 * clears it.
 */
#include "ovix/ErrorCodes.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace ovix {

namespace {

thread_local std::string lastMessage;

int32_t fail(int32_t code, const char* text) {
  try {
    lastMessage = text;
  } catch (...) {
    // Copying the text can itself run out of memory; the message is then empty, and the code still
    // reaches the caller.
    lastMessage.clear();
  }
  return code;
}

}  // namespace

int32_t exceptionToErrorCode(const std::function<void()>& work) {
  try {
    work();
    lastMessage.clear();
    return kSuccess;
  } catch (const std::bad_alloc& e) {
    return fail(kAllocationFailure, e.what());
  } catch (const std::bad_cast& e) {
    return fail(kBadCast, e.what());
  } catch (const std::invalid_argument& e) {
    return fail(kInvalidArgument, e.what());
  } catch (const std::logic_error& e) {
    return fail(kLogicError, e.what());
  } catch (const std::runtime_error& e) {
    return fail(kRuntimeError, e.what());
  } catch (const std::exception& e) {
    return fail(kOtherException, e.what());
  } catch (...) {
    return fail(kUnknownException, "Unknown exception");
  }
}

const std::string& lastErrorMessage() { return lastMessage; }

}  // namespace ovix
