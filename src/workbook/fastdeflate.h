#pragma once

namespace songtao::xlsx {

// While one of these lives on a thread, the ZIP entries that thread opens
// through minizip at the default level are deflated at zlib's fastest
// level instead.
//
// libxlsxwriter deflates every part of a workbook at zlib's default level
// and offers no setting for it; for a large export that is half of all the
// time spent (20,000 rows: about 190 of 370 ms). The fastest level takes a
// third of that for a file about a fifth larger, and every reader of the
// format inflates either. minizip's entry point is therefore taken over in
// this program (see fastdeflate.cpp); outside such a scope it passes every
// call on unchanged.
class FastDeflateScope
{
public:
    FastDeflateScope();
    ~FastDeflateScope();
    FastDeflateScope(const FastDeflateScope &) = delete;
    FastDeflateScope &operator=(const FastDeflateScope &) = delete;

private:
    bool m_outer;
};

} // namespace songtao::xlsx
