// The two preview boxes of the tone, scene and sharpness dialogs: the page as
// it is on the left, a processed working copy on the right, each fitted into
// its box (the box's client size less 2 pixels each way) by the thumbnail
// fitting rule and drawn 1 pixel in from the fitted place. The working copy
// starts empty, and an empty copy draws nothing.
#pragma once

#include "page_image.h"
#include "preview_copy.h"

class CPreviewPane;
class wxDC;

class CBeforeAfterPreviews {
public:
    CBeforeAfterPreviews() = default;
    CBeforeAfterPreviews(const CBeforeAfterPreviews&) = delete;
    CBeforeAfterPreviews& operator=(const CBeforeAfterPreviews&) = delete;

    // Fits page into before's box, makes its preview copy and paints both
    // boxes from now on; the right box is disabled, as it only shows.
    void Attach(const CPageImage& page, CPreviewPane& before, CPreviewPane& after, CPreviewCopy::Bilevel bilevel);

    const CFitRect& Fit() const { return m_fit; }
    CPreviewCopy& Original() { return m_original; }
    const CPreviewCopy& Original() const { return m_original; }
    CPreviewCopy& Working() { return m_working; }
    const CPreviewCopy& Working() const { return m_working; }

    // The working copy becomes the unprocessed page again; Changed is implied.
    void ResetWorking() { m_working.CopyFrom(m_original); }
    // Repaints the right box (after the working copy changed).
    void RefreshAfter();
    // Draws copy at the fitted place of a box.
    void PaintFitted(wxDC& dc, CPreviewCopy& copy) const;

private:
    CFitRect m_fit;   // m_nFitX, m_nFitY, m_nFitW, m_nFitH: the fitted picture in a box
    CPreviewCopy m_original;
    CPreviewCopy m_working;
    CPreviewPane* m_pAfter = nullptr;   // owned by the dialog
};
