#include "workbook/fastdeflate.h"

#include <dlfcn.h>
#include <zip.h>

namespace songtao::xlsx {
namespace {

thread_local bool t_fastDeflate = false;

} // namespace

FastDeflateScope::FastDeflateScope() : m_outer(!t_fastDeflate)
{
    t_fastDeflate = true;
}

FastDeflateScope::~FastDeflateScope()
{
    if (m_outer)
        t_fastDeflate = false;
}

} // namespace songtao::xlsx

// The function libxlsxwriter opens each ZIP entry with. A program that
// defines it is searched before libminizip, so libxlsxwriter's calls come
// here; the real one is the next definition after this program's. If a
// later libxlsxwriter opened its entries some other way, exports would only
// be slower: tests/workbook/xlsxwriter_test.cpp checks the level in the file.
extern "C" int zipOpenNewFileInZip4_64(zipFile file, const char *filename,
                                       const zip_fileinfo *zipfi, const void *extrafield_local,
                                       uInt size_extrafield_local, const void *extrafield_global,
                                       uInt size_extrafield_global, const char *comment, int method,
                                       int level, int raw, int windowBits, int memLevel,
                                       int strategy, const char *password, uLong crcForCrypting,
                                       uLong versionMadeBy, uLong flagBase, int zip64)
{
    using Open = decltype(&zipOpenNewFileInZip4_64);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!next)
        return ZIP_INTERNALERROR;
    if (songtao::xlsx::t_fastDeflate && method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy,
                password, crcForCrypting, versionMadeBy, flagBase, zip64);
}
