// Silencing and restoring the ring tone: the backup rules as a table of starting values, the
// call made, and the values left.
#include "monitor_fixture.h"

#include "registry_values.h"
#include "ring_tone.h"

#include <ce/registry.h>

using namespace monitortest;

namespace {

using Text = std::optional<std::u16string>;

// Each row is one run: starting values, calls in order, values left. In the Text fields nullopt
// stands for a value that does not exist, while u"" is a value that exists and holds no text; the
// comparisons keep the two apart.
struct RingToneCase {
    const char* name;
    Text sound;   // "Sound" before
    Text backup;  // "BackupSound" before
    // Arguments passed to CO_RingTone one after another: 0 silences, 1 restores.
    std::vector<int> calls;
    Text soundAfter;
    Text backupAfter;
};

// GoogleTest finds this by argument-dependent lookup and names the row in a failure.
void PrintTo(const RingToneCase& c, std::ostream* out) {
    *out << c.name;
}

// In BackupIsNeverCleared, call 0 replaces the Old.wav backup with Ring.wav and silences; the
// first 1 brings Ring.wav back, and the second finds the backup still there and changes nothing.
// In SilencingTwice the second 0 must not save "*none*" over the real tone.
const RingToneCase kCases[] = {
    {"SilenceSavesTheToneAndSetsNone",
     u"\\Windows\\Ring.wav",
     std::nullopt,
     {0},
     u"*none*",
     u"\\Windows\\Ring.wav"},
    {"RestorePutsTheToneBack",
     u"\\Windows\\Ring.wav",
     std::nullopt,
     {0, 1},
     u"\\Windows\\Ring.wav",
     u"\\Windows\\Ring.wav"},
    {"SilencingTwiceKeepsTheFirstBackup",
     u"\\Windows\\Ring.wav",
     std::nullopt,
     {0, 0},
     u"*none*",
     u"\\Windows\\Ring.wav"},
    {"RestoreWithoutBackupLeavesTheTone",
     u"\\Windows\\Ring.wav",
     std::nullopt,
     {1},
     u"\\Windows\\Ring.wav",
     std::nullopt},
    {"RestoreUsesAnOldBackup",
     u"*none*",
     u"\\Windows\\Old.wav",
     {1},
     u"\\Windows\\Old.wav",
     u"\\Windows\\Old.wav"},
    {"MissingSoundIsSavedEmptyAndStaysSilent", std::nullopt, std::nullopt, {0, 1}, u"*none*", u""},
    {"BackupIsNeverCleared",
     u"\\Windows\\Ring.wav",
     u"\\Windows\\Old.wav",
     {0, 1, 1},
     u"\\Windows\\Ring.wav",
     u"\\Windows\\Ring.wav"},
};

class RingTone : public MonitorTest, public ::testing::WithParamInterface<RingToneCase> {
  protected:
    // An absent text writes nothing. The size is in bytes and includes the closing zero: "*none*"
    // gives (6 + 1) * 2 = 14.
    static void Write(const WCHAR* name, const Text& text) {
        if (!text) return;
        RegWriteValue(HKEY_CURRENT_USER, RING_TONE_KEY, name, REG_SZ, text->c_str(),
                      static_cast<DWORD>((text->size() + 1) * sizeof(WCHAR)));
    }
};

TEST_P(RingTone, BackupRules) {
    const RingToneCase& c = GetParam();
    Write(RING_TONE_VALUE, c.sound);
    Write(RING_TONE_BACKUP_VALUE, c.backup);
    for (int restore : c.calls) CO_RingTone(restore);
    EXPECT_EQ(ReadRegText(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_VALUE), c.soundAfter);
    EXPECT_EQ(ReadRegText(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_BACKUP_VALUE), c.backupAfter);
}

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Values, RingTone, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number under the tone's name must end like MissingSoundIsSavedEmptyAndStaysSilent: an empty
// backup and a silent tone.
TEST_F(MonitorTest, AToneOfAnotherTypeCountsAsMissing) {
    const DWORD number = 7;
    RegWriteValue(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_VALUE, REG_DWORD, &number,
                  sizeof(number));
    CO_RingTone(0);
    EXPECT_EQ(ReadRegText(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_VALUE), u"*none*");
    EXPECT_EQ(ReadRegText(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_BACKUP_VALUE), u"");
}

}  // namespace
