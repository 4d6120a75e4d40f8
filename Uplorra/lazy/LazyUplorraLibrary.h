#pragma once
// The photo-sharing client is linked into the export plug-in through a stand-in
// (lazylibrary::LazyLibrary): every function it exports is a trampoline, and the first call of any of
// them opens the real library. An export that uploads nothing never pays for mapping and linking it
// with Qt Network, Kerberos, OpenSSL and the secret store.

namespace lazyuplorra {

class __attribute__((visibility("default"))) LazyUplorraLibrary {
public:
    // Whether the real library has been opened through the stand-in.
    static bool isLoaded();
};

}  // namespace lazyuplorra
