// The image view's side of the adjustment commands' dialogs: each dialog runs
// modally over the view's frame on the page the command hands it.
#pragma once

#include "adjustment_dialogs.h"

class CORVELImageEditorView;

class CViewDialogs : public IAdjustmentDialogs {
public:
    explicit CViewDialogs(CORVELImageEditorView& view) : m_view(view) {}

    bool RunDeskewAngle(CPageImage& page, const std::function<void(float degrees)>& apply,
                        CDeskewAngleChoice& choice) override;
    bool RunTone(CPageImage& page, CToneSettings& choice) override;
    bool RunScene(CPageImage& page, int& scene) override;
    bool RunResolution(CPageImage& page, CResolutionChoice& choice) override;
    bool RunSharpness(CPageImage& page, int& amount) override;
    bool RunTrim(CPageImage& page, CTrimChoice& choice) override;

private:
    CORVELImageEditorView& m_view;  // owns this
};
