// Minimal PDF writer of the plug-in: one image per page, page size from the
// image's pixels and resolution, objects streamed to a file as pages come
// and the page tree, catalogue and cross-reference table written at the end.
#pragma once

#include "pdf_image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class PdfWriter {
public:
    explicit PdfWriter(std::FILE* file);
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Each returns false once any write failed (the file is then unusable).
    bool AddPage(const PdfImage& image);
    bool Finish();

private:
    int NewObject();  // starts object n at the current offset, returns n
    void Put(const std::string& text);
    void PutBytes(const uint8_t* data, size_t size);

    std::FILE* m_file;
    uint64_t m_offset = 0;
    bool m_ok = true;
    std::vector<uint64_t> m_objectOffsets;  // by object number - 1
    std::vector<int> m_pageObjects;
};
