// libFuzzer target for the import path: whatever the bytes of a file, reading them either gives
// note records or a TransferError. A crash, a sanitizer report or any other exception is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "services/import_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        for (const ImportedNote& record : parse_export_bytes(bytes))
            if (record.note.content.isNull()) std::abort();
    } catch (const TransferError&) {
        // A rejected file: the expected outcome for almost every input.
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected %s: %s\n", typeid(error).name(), error.what());
        std::abort();
    }
    return 0;
}
