// The libFuzzer entry of one target, named when the program is built (ORVEX_FUZZ_TARGET).

#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace {

orvex::fuzz::Target Chosen() {
    static const orvex::fuzz::Target target = [] {
        const orvex::fuzz::NamedTarget* named = orvex::fuzz::FindTarget(QStringLiteral(ORVEX_FUZZ_TARGET));
        if (!named) {
            std::fprintf(stderr, "No fuzz target %s\n", ORVEX_FUZZ_TARGET);
            std::abort();
        }
        return named->run;
    }();
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Chosen()(data, size);
}
