#pragma once
// What a person reads on a ruler: the labels drawn at one constant interval
// of values, no two alike, no two closer than 6 pixels. The distance is
// taken from the pixels drawn: the ruler is rendered with and without its
// scale, and past the ticks' reach every pixel that differs must lie in the
// cell of a label, so the cells are the text as drawn, whatever the font.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "painter/GrfPaint.h"
#include "painter/GrfRul.h"

namespace velt::test {

inline ::testing::AssertionResult RullerLabelsReadable(TGraphRuller* r) {
    const bool horz = r->Kind() == rkHorz;
    QImage bare(r->size(), QImage::Format_RGB32), drawn(r->size(), QImage::Format_RGB32);
    r->SetShowCoord(false);
    r->render(&bare);
    r->SetShowCoord(true);
    r->render(&drawn);
    const std::vector<TRect>& boxes = r->LabelBoxes();
    const std::vector<std::string>& texts = r->LabelTexts();
    if (boxes.empty()) return ::testing::AssertionFailure() << "no label";
    if (boxes.size() != texts.size()) return ::testing::AssertionFailure() << "boxes and texts differ in number";
    std::string all;
    for (const std::string& t : texts) all += t + " ";
    auto fail = [&] { return ::testing::AssertionFailure() << "labels \"" << all << "\": "; };
    // Along the ruler: the gap between neighbouring cells.
    for (size_t i = 1; i < boxes.size(); ++i) {
        const int32_t gap = horz ? boxes[i].Left - boxes[i - 1].Right : boxes[i].Top - boxes[i - 1].Bottom;
        if (gap < 6) return fail() << "only " << gap << " pixels between label " << i - 1 << " and " << i;
    }
    // The values read: distinct, at one interval.
    std::vector<double> values;
    for (const std::string& t : texts) {
        char* end = nullptr;
        values.push_back(std::strtod(t.c_str(), &end));
        if (end == t.c_str()) return fail() << "\"" << t << "\" is no number";
    }
    for (size_t i = 1; i < values.size(); ++i) {
        const double step = values[1] - values[0], d = values[i] - values[i - 1];
        if (!(step > 0)) return fail() << "the first two read alike or fall";
        if (std::fabs(d - step) > step * 1e-5) return fail() << "interval " << d << " after " << step;
    }
    // Past the longest tick every pixel the scale adds belongs to a label.
    const int32_t T = (horz ? r->WorkRect().Height() : r->WorkRect().Width()) - 2;
    const TRect w = r->WorkRect();
    std::vector<int> ink(boxes.size(), 0);
    for (int y = std::max(0, w.Top); y < std::min(drawn.height(), w.Bottom); ++y)
        for (int x = std::max(0, w.Left); x < std::min(drawn.width(), w.Right); ++x) {
            if ((horz ? y : x) < T / 2 + 4 || drawn.pixel(x, y) == bare.pixel(x, y)) continue;
            bool inside = false;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const TRect& b = boxes[i];
                if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) inside = true, ++ink[i];
            }
            if (!inside) return fail() << "a pixel drawn at (" << x << ", " << y << ") outside every label";
        }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TRect& b = boxes[i];
        const bool shown = horz ? b.Left >= w.Left && b.Right <= w.Right : b.Top >= w.Top && b.Bottom <= w.Bottom;
        if (shown && ink[i] == 0) return fail() << "nothing drawn in the cell of label " << i;
    }
    return ::testing::AssertionSuccess();
}

// Every display unit, scales from 0.05 to 20 (those of a thumb zoom
// too), near 0, at -1000 and at a million: each ruler of the surface
// readable.
inline void CheckRullerLabelsEverywhere(TGraphPaint* box) {
    box->StandartScale = false;
    for (int unit = mtPoint; unit <= mtInch; ++unit) {
        box->SetMeasureShow(unit);
        for (float scale : {0.05f, 0.1f, 0.17f, 0.25f, 0.5f, 0.75f, 1.0f, 1.3f, 2.0f, 3.7f, 5.0f, 10.0f, 13.3f, 20.0f})
            for (float from : {0.0f, -1000.0f, 1e6f}) {
                box->SetView(SPoint(from, from), TPoint{0, 0}, 0, scale);
                for (TGraphRuller* r : {box->Rullers().Horz(), box->Rullers().Vert()})
                    EXPECT_TRUE(RullerLabelsReadable(r)) << (r->Kind() == rkHorz ? "horizontal" : "vertical") << ", unit "
                                                         << unit << ", scale " << scale << ", from " << from;
            }
    }
}

}  // namespace velt::test
