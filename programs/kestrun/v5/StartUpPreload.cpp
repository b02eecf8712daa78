#include "kestrun/v5/StartUpPreload.h"

#include <cstdint>
#include <initializer_list>

#ifdef __linux__
#include <dlfcn.h>
#endif

#ifdef KESTRUN_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kestrun::v5 {

namespace {

/// The process-wide configuration that Qt's font database takes over.
void load_font_configuration() {
#ifdef KESTRUN_HAS_FONTCONFIG
    FcInit();
#endif
}

/// The library that Qt's TLS back-end opens, set up as the back-end sets it
/// up; the back-end's own load then finds it in the process. It stays loaded.
/// No Qt here: the first thread that touches Qt becomes its main thread.
void load_tls_library() {
#ifdef __linux__
    void* ssl = dlopen("libssl.so.3", RTLD_NOW);
    if (ssl == nullptr) {
        return;
    }
    using Init = int (*)(std::uint64_t, const void*);
    if (auto init = reinterpret_cast<Init>(dlsym(ssl, "OPENSSL_init_ssl"))) {
        init(0, nullptr);
    }
#endif
}

}  // namespace

StartUpPreload::StartUpPreload() : fonts(load_font_configuration), tls(load_tls_library) {}

StartUpPreload::~StartUpPreload() { wait(); }

void StartUpPreload::wait() {
    for (std::thread* worker : {&fonts, &tls}) {
        if (worker->joinable()) {
            worker->join();
        }
    }
}

}  // namespace kestrun::v5
