// The thumbnail pane as it shows on the screen after clicks and paging keys
// have moved the selection and the focus about: each caption centred under
// its picture, and nothing else drawn beside the pictures and captions (no
// focus frame left behind).
#include "key_session.h"
#include "main_frame.h"
#include "thumbnail_picture.h"
#include "thumbnail_view.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <cstdlib>

namespace {

// The pane's items window as the screen shows it.
wxImage Screenshot(wxWindow* window) {
    const wxRect area = window->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    return shot.ConvertToImage();
}

}  // namespace

TEST_F(KeySession, CaptionsAreCentredUnderTheirPicturesAndNothingIsLeftBesideThem) {
    Open(4);
    ClickThumbnail(0);
    Press(WXK_DOWN);
    Press(WXK_DOWN);
    ClickThumbnail(1);
    ClickPage();
    ClickThumbnail(3);
    Press(WXK_HOME);
    ASSERT_EQ(Selected(), std::vector<int>{0});

    CThumbnailView* pane = Pane();
    wxWindow* items = pane->GetTargetWindow();
    const wxImage shot = Screenshot(items);
    const wxColour background = pane->GetBackgroundColour();
    const auto blank = [&](int x, int y) {
        return shot.GetRed(x, y) == background.Red() && shot.GetGreen(x, y) == background.Green() &&
               shot.GetBlue(x, y) == background.Blue();
    };
    std::vector<wxRect> pictures, captions;
    for (int i = 0; i < pane->GetItemCount(); ++i) {
        wxRect cell;
        ASSERT_TRUE(pane->GetItemRect(i, cell, wxLIST_RECT_BOUNDS));
        if (cell.GetBottom() >= shot.GetHeight()) break;  // the rest is out of view
        SCOPED_TRACE(i);
        const wxRect picture(cell.x + (cell.width - THUMB_BOX_PIXELS) / 2, cell.y + 4, THUMB_BOX_PIXELS,
                             THUMB_BOX_PIXELS);
        // What the cell shows below its picture: the caption and, when
        // selected, its box.
        wxRect caption;
        for (int y = picture.GetBottom() + 1; y <= cell.GetBottom(); ++y)
            for (int x = cell.x; x <= cell.GetRight(); ++x)
                if (!blank(x, y)) caption = caption.IsEmpty() ? wxRect(x, y, 1, 1) : caption.Union(wxRect(x, y, 1, 1));
        ASSERT_FALSE(caption.IsEmpty()) << "no caption";
        const int pictureMiddle2 = 2 * picture.x + picture.width, captionMiddle2 = 2 * caption.x + caption.width;
        EXPECT_LE(std::abs(pictureMiddle2 - captionMiddle2), 2) << "caption " << caption.x << ".." << caption.GetRight()
                                                                << ", picture " << picture.x << ".." << picture.GetRight();
        EXPECT_LT(caption.width, picture.width / 2) << "more than a caption below the picture";
        pictures.push_back(picture);
        captions.push_back(caption);
    }
    ASSERT_GE(pictures.size(), 2u);
    // Beside the pictures and captions in view the pane is blank.
    const int viewBottom = captions.back().GetBottom();
    int stray = 0;
    for (int y = 0; y <= viewBottom; ++y)
        for (int x = 0; x < shot.GetWidth(); ++x) {
            if (blank(x, y)) continue;
            bool drawn = false;
            for (size_t i = 0; i < pictures.size(); ++i)
                drawn = drawn || pictures[i].Contains(x, y) || captions[i].Contains(x, y);
            stray += drawn ? 0 : 1;
        }
    EXPECT_EQ(stray, 0);
}
