// Every published enumeration of the controls, written by number or name
// through the meta-object (as setProperty and the component list's
// broadcast write it): what the enumeration does not name is ignored,
// the old value kept, however far outside it lies; its members are taken.

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "graphics/CurrEdit.h"
#include "graphics/GrfReg.h"
#include "graphics/GraphicsUnits.h"
#include "painter/GrfeReg.h"
#include "painter/PainterUnits.h"
#include "platform/ui/ComponentPalette.h"
#include "platform/ui/Controls.h"
#include "treeview/SmallReg.h"

using namespace velt;
namespace fs = std::filesystem;

namespace {

const std::set<std::string> kPanel = {"Align", "BevelInner", "BevelOuter", "BorderStyle", "Alignment"};

std::set<std::string> With(std::set<std::string> s, std::initializer_list<const char*> more) {
    s.insert(more.begin(), more.end());
    return s;
}

// The enumerations each control publishes.
const std::map<std::string, std::set<std::string>>& Published() {
    static const std::map<std::string, std::set<std::string>> table = {
        {"TCustomPanel", kPanel},
        {"TCurrencyEdit", {"Alignment", "BorderStyle"}},
        {"TGraphSelect", {}},
        {"TGraphSelectColor", {}},
        {"TGraphSelectFont", {}},
        {"TGraphSelectFontSize", {}},
        {"TRichRuller", kPanel},
        {"TrxSplitter", kPanel},
        {"TrxLabel", {"Align", "Alignment", "ShadowPos"}},
        {"TrxClock", With(kPanel, {"ShowMode"})},
        {"TGraphPaint", {"MeasureType", "MeasureShow"}},
        {"TEditGraphPaint", {"MeasureType", "MeasureShow"}},
        {"TEditGraphPanel", kPanel},
        {"TGraphRuller", With(kPanel, {"Kind"})},
        {"TCheckedListView", {"Align", "BorderStyle", "DragMode", "SortType", "ViewStyle"}},
        {"THighlight", {}},
    };
    return table;
}

// Numbers and names no published enumeration knows, each type they may
// come in.
const std::pair<const char*, QVariant> kOutside[] = {
    {"256", QVariant(256)},
    {"257", QVariant(257)},
    {"INT_MIN", QVariant(INT_MIN)},
    {"-1", QVariant(-1)},
    {"99", QVariant(99)},
    {"INT_MAX", QVariant(INT_MAX)},
    {"2^32 + 1", QVariant(qlonglong(1) << 32 | 1)},
    {"LLONG_MIN", QVariant(qlonglong(LLONG_MIN))},
    {"ULLONG_MAX", QVariant(qulonglong(ULLONG_MAX))},
    {"2^32 - 255 unsigned", QVariant(uint(4294967041u))},
    {"258.0", QVariant(258.0)},
    {"1e300", QVariant(1e300)},
    {"\"257\"", QVariant(QString("257"))},
    {"\"-2147483648\" bytes", QVariant(QByteArray("-2147483648"))},
};

class PublishedEnums : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("velt_published_enums_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        GraphicsStartup((dir_ / "velt-palette.INI").string());
        PainterStartup();
        RegisterGraphicsControls();
        RegisterPainterComponents();
        RegisterSmallControls();
    }
    void TearDown() override {
        PainterShutdown();
        GraphicsShutdown();
        fs::remove_all(dir_);
    }

private:
    fs::path dir_;
};

}  // namespace

TEST_F(PublishedEnums, ValuesOutsideEveryEnumerationAreIgnoredAndItsMembersTaken) {
    std::map<std::string, std::function<std::unique_ptr<QWidget>()>> make = {
        {"TCustomPanel", [] { return std::unique_ptr<QWidget>(TCustomPanel::Create().release()); }},
        {"TCurrencyEdit", [] { return std::unique_ptr<QWidget>(TCurrencyEdit::Create().release()); }},
    };
    for (const std::string& page : ComponentPalette().GetPages())
        for (const std::string& cls : ComponentPalette().GetClasses(page))
            make[cls] = [cls] { return ComponentPalette().CreateComponent(cls); };
    std::set<std::string> listed, made;
    for (const auto& [cls, enums] : Published()) listed.insert(cls);
    for (const auto& [cls, factory] : make) made.insert(cls);
    EXPECT_EQ(made, listed) << "a control on the palette is missing from the table, or gone from the palette";

    int cases = 0;
    for (const auto& [cls, factory] : make) {
        std::unique_ptr<QWidget> w = factory();
        const QMetaObject* mo = w->metaObject();
        std::set<std::string> found;
        // Ours, not Qt's own.
        for (int i = 0; i < mo->propertyCount(); ++i)
            if (mo->property(i).isEnumType() && QByteArray(mo->property(i).enumerator().scope()).startsWith("velt::"))
                found.insert(mo->property(i).name());
        const auto row = Published().find(cls);
        ASSERT_NE(row, Published().end()) << cls;
        EXPECT_EQ(found, row->second) << cls;
        for (const std::string& name : found) {
            const QMetaProperty p = mo->property(mo->indexOfProperty(name.c_str()));
            const QMetaEnum e = p.enumerator();
            const int before = w->property(name.c_str()).toInt();
            // From the last member, so that no narrowed value can pass for the old one.
            const int last = e.value(e.keyCount() - 1);
            ASSERT_NE(last, 0) << cls << "." << name;
            for (const auto& [what, value] : kOutside) {
                w->setProperty(name.c_str(), last);
                ASSERT_EQ(w->property(name.c_str()).toInt(), last) << cls << "." << name;
                w->setProperty(name.c_str(), value);
                EXPECT_EQ(w->property(name.c_str()).toInt(), last) << cls << "." << name << " := " << what;
                ++cases;
            }
            // Each member is taken, by number and by name.
            for (int k = 0; k < e.keyCount(); ++k) {
                EXPECT_TRUE(w->setProperty(name.c_str(), e.value(k))) << cls << "." << name;
                EXPECT_EQ(w->property(name.c_str()).toInt(), e.value(k)) << cls << "." << name << " := " << e.key(k);
                w->setProperty(name.c_str(), before);
                EXPECT_TRUE(w->setProperty(name.c_str(), QString(e.key(k))));
                EXPECT_EQ(w->property(name.c_str()).toInt(), e.value(k)) << cls << "." << name << " := \"" << e.key(k) << "\"";
            }
            w->setProperty(name.c_str(), before);
            EXPECT_EQ(w->property(name.c_str()).toInt(), before) << cls << "." << name;
        }
    }
    EXPECT_GT(cases, 500);
}
