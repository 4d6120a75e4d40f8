#pragma once
// Ending the process once its work is done.

namespace foundation::ProcessEnd {

// Flushes the standard streams and ends the process at once with `status`, without running static
// destructors or exit handlers: everything the program writes must be written, closed and synced by
// then. Taking down the address space (some hundred megabytes of mappings and the libraries' pages)
// takes several milliseconds on a virtual machine, and the caller waiting for the process would wait
// for it too; a helper process sharing the address space, with no file of the process left open, holds
// it until the process has gone and then ends too, so the teardown happens after the caller has the
// status. Where the helper cannot be made the process ends the plain way.
[[noreturn]] void endNow(int status);

}  // namespace foundation::ProcessEnd
