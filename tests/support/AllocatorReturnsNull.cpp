// Linked into test programs that allocate port blocks too large for the machine: the failure
// must show as an allocation error, as with the system allocator, not end the process under
// AddressSanitizer or ThreadSanitizer.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
