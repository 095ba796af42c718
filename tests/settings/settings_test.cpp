// The settings record and the parameter file.
#include "settings/settings.h"

#include "records/camera.h"
#include "records/model.h"
#include "support/parameter_file.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The file written for "no file, language switched to English".
const std::string defaultFileEnglish = defaultParameterFile(362);

// Gives each test a folder of its own, as the current directory, and a "Windows directory" inside
// it, so that loadSettings and saveSettings never reach a real parameter file. The tests write a
// file there, load it into the global settings and view records or save it back, and compare
// values or bytes. The members depend on their order: cd and windowsDirectory use dir.path, and
// they are destroyed before dir, so the folder is left before it goes. SetUp resets the globals,
// since they carry over from one test to the next.
struct SettingsTest : testing::Test {
    TempDir dir;
    ChangeDir cd{dir.path};
    ScopedEnv windowsDirectory{"QZSAVER_WINDIR", dir.path + "/win"};
    void SetUp() override {
        resetView();
        resetScene();
        settings = Settings{};
    }
};

} // namespace

TEST_F(SettingsTest, WithoutAFileTheDefaultsApplyAndTheFlagsStay) {
    settings.settingsFlags = 0x12;
    // None of these is a default, so the values checked below can come only from loadSettings. The
    // flag word is the exception: it must survive unchanged.
    view.viewDistance = 1, view.zoom = 2, view.shiftZ = 3;
    loadSettings();
    EXPECT_EQ(settings.settingsFlags, 0x12u);
    EXPECT_EQ(view.viewDistance, 350);
    EXPECT_EQ(view.shiftZ, -1);
    EXPECT_EQ(view.zoom, 10);
    EXPECT_EQ(view.perspective, 100);
    EXPECT_EQ(settings.lineColorOnDark, (Rgb{255, 255, 0}));
}

TEST_F(SettingsTest, SwitchingToEnglishWithoutAFileWritesTheDefaults) {
    // 0x17A is 378, and clearing bit 0x10 leaves 362, the number that the expected file starts
    // with.
    settings.settingsFlags = 0x17A & ~0x10u;
    saveSettings();
    EXPECT_EQ(dir.read("win/3d_ini.dat"), defaultFileEnglish); // no file here: the Windows one
}

TEST_F(SettingsTest, TheFileHereComesFirstThenTheOneInTheWindowsDirectory) {
    const struct {
        bool here, windows;
        uint32_t flags;      // loaded
        const char* written; // where saving goes
    } cases[] = {
        {true, false, 1, "3d_ini.dat"},
        {false, true, 2, "win/3d_ini.dat"},
        {true, true, 1, "3d_ini.dat"},
    };
    // The default file without its first line. The cases put their own flag word in front, 1 for
    // the file here and 2 for the Windows one, so the loaded flags tell which file was read.
    const std::string tail = defaultFileEnglish.substr(defaultFileEnglish.find('\n') + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Both files go before each case, or one left by the previous case would be found first.
        std::filesystem::remove(dir.path + "/3d_ini.dat");
        std::filesystem::remove(dir.path + "/win/3d_ini.dat");
        if (c.here) dir.write("3d_ini.dat", "1\r\n" + tail);
        if (c.windows) dir.write("win/3d_ini.dat", "2\r\n" + tail);
        loadSettings();
        EXPECT_EQ(settings.settingsFlags, c.flags);
        settings.settingsFlags = 7;
        // Saving must go back to the file that was loaded and change its first line alone.
        saveSettings();
        EXPECT_EQ(dir.read(c.written), "7\r\n" + tail);
    }
}

// Saving takes the values from the file and not from the globals: the distance of 99 in memory
// must not replace the 1234.5 in the file. The flag word is the one value that changes, from 378
// to 362.
TEST_F(SettingsTest, SavingKeepsEveryValueTheFileHolds) {
    std::string custom = defaultFileEnglish;
    custom.replace(0, 3, "378");
    custom.replace(custom.find("350"), 3, "1234.5");
    custom.replace(custom.find("Kein Objekt"), 11, "/home/me/house.qzl");
    dir.write("3d_ini.dat", custom);
    view.viewDistance = 99; // never loaded in configuration mode
    settings.settingsFlags = 362;
    saveSettings();
    std::string expected = custom;
    expected.replace(0, 3, "362");
    EXPECT_EQ(dir.read("3d_ini.dat"), expected);
}

TEST_F(SettingsTest, SavingKeepsAQuotedNameWithACommaInOnePiece) {
    std::string custom = defaultFileEnglish;
    // The six characters are the zoom of 10 with its line end and the empty highlight name after
    // it, so the quoted name becomes value 11.
    custom.replace(custom.find("10\r\n\r\n"), 6, "10\r\n\"Roof,Wall\"\r\n");
    dir.write("3d_ini.dat", custom);
    saveSettings();
    loadSettings();
    EXPECT_EQ(settings.highlightName, "Roof,Wall");
    // The colour follows the name directly. If the comma split the name, "Wall" would be read as
    // the first colour value and the rest would shift by one.
    EXPECT_EQ(settings.highlight, (Rgb{128, 0, 128}));
}

// Values are told apart by position alone, whether a comma or a line end separates them. A colour
// keeps the low 8 bits of each number: 300 - 256 = 44, -1 gives 255 and 256 gives 0.
TEST_F(SettingsTest, ReadsFieldsAcrossLinesAndCommasAndKeepsLowColourBits) {
    std::string file = "378,100,0,90,180,5\r\n0,700,-2,20\r\n\"Roof\"\r\n300,-1,256\r\n";
    // The separators alternate, so colours straddle line ends: 0 and 1 share a line, and 2 starts
    // the next. The thirty numbers make ten colours, the last being 27, 28, 29.
    for (int i = 0; i < 30; ++i)
        file += std::to_string(i) + (i % 2 ? "\r\n" : ",");
    file += "last scene\r\n";
    dir.write("3d_ini.dat", file);
    loadSettings();
    EXPECT_EQ(settings.settingsFlags, 378u);
    EXPECT_EQ(view.angleAlpha, 90);
    EXPECT_EQ(view.angleBeta, 180);
    EXPECT_EQ(view.angleGamma, 5);
    EXPECT_EQ(view.shiftX, 0);
    EXPECT_EQ(view.viewDistance, 700);
    EXPECT_EQ(view.shiftZ, -2);
    EXPECT_EQ(view.zoom, 20);
    EXPECT_EQ(settings.highlightName, "Roof");
    EXPECT_EQ(settings.highlight, (Rgb{44, 255, 0}));
    EXPECT_EQ(settings.lineColorOnDark, (Rgb{0, 1, 2}));
    EXPECT_EQ(settings.colorPairLightB[1], (Rgb{27, 28, 29}));
}

TEST_F(SettingsTest, AMalformedFileEndsTheProgramNamingFileAndField) {
    // 0x15E would be 350, the right value, if hexadecimal were read, so its refusal is due to the
    // notation alone.
    for (const char* notANumber : {"far", "0x15E"}) { // hexadecimal is no number here either
        std::string bad = defaultFileEnglish;
        bad.replace(bad.find("350"), 3, notANumber);
        dir.write("3d_ini.dat", bad);
        // The exit happens in a child process of the test, and the pattern is matched against its
        // error output. The distance is the eighth value of the file.
        EXPECT_EXIT(loadSettings(), testing::ExitedWithCode(1), "3d_ini.dat.*value 8")
            << notANumber;
    }
    // The file ends after two values, so the third is the one named.
    dir.write("3d_ini.dat", "378\r\n100\r\n");
    EXPECT_EXIT(loadSettings(), testing::ExitedWithCode(1), "3d_ini.dat.*value 3");
}

// Numbers are written with at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. Twelve
// digits before the point are still written plainly, while 1e12 gets an exponent of three digits;
// on the small side 0.000001 is plain and 1.5e-7 is not.
TEST(FormatNumber, WritesTheParameterFileForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100, "100"},
        {-1, "-1"},
        {0.5, "0.5"},
        {0, "0"},
        {1234.5, "1234.5"},
        {0.25, "0.25"},
        {12.07, "12.07"},
        {0.000001, "0.000001"},
        {999999999999, "999999999999"},
        {1e12, "1.0E+012"},
        {-2.5e13, "-2.5E+013"},
        {1.5e-7, "1.5E-007"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST_F(SettingsTest, ALanguageSwitchWritesEveryValueSoThatItReadsBackAsItWas) {
    // One pair of quotes around the field is dropped and the inner ones stay as they are, doubled
    // or not. Saving must therefore add that pair again wherever the bare name would read
    // differently.
    const struct {
        const char* inFile; // value 11 as the file holds it
        const char* name;   // as it reads
    } cases[] = {
        {"a\"b,c\"d", "a\"b,c\"d"},     // its own quotes hold the comma
        {"\"Roof,Wall\"", "Roof,Wall"}, // the field's quotes hold it
        {"\"say \"\"hi\"\", ok\"", "say \"\"hi\"\", ok"},
        {"\"\"lead\"", "\"lead"}, // a name that starts with a quote
        {"plain \"quote", "plain \"quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inFile);
        std::string custom = defaultFileEnglish;
        custom.replace(custom.find("10\r\n\r\n"), 6, std::string("10\r\n") + c.inFile + "\r\n");
        // The scene path holds a comma too; any change to it would show when the two written files
        // are compared.
        custom.replace(custom.find("Kein Objekt"), 11, "/srv/a,b/house.qzl");
        dir.write("3d_ini.dat", custom);
        loadSettings();
        ASSERT_EQ(settings.highlightName, c.name);
        const Settings before = settings;
        saveSettings();
        const std::string written = dir.read("3d_ini.dat");
        // Cleared so that the values checked next must come from the written file and not from the
        // first load.
        settings = Settings{};
        loadSettings();
        EXPECT_EQ(settings.highlightName, c.name);
        EXPECT_EQ(settings.highlight, before.highlight) << "no later value shifted";
        EXPECT_EQ(settings.colorPairLightB[1], before.colorPairLightB[1]);
        saveSettings();
        EXPECT_EQ(dir.read("3d_ini.dat"), written) << "a second switch changes nothing";
    }
}

TEST_F(SettingsTest, ANumberIsTheWholeFieldAndTinyValuesAreNumbers) {
    const struct {
        // A std::string with an explicit length, because two cases hold a zero byte at which a
        // plain literal would end. Those must be refused: a reader that stops at the zero byte
        // would accept them as 100.
        std::string text; // value 8
        bool number;
        double value;
    } cases[] = {
        {"1e-320", true, 1e-320},
        {"-4.9e-324", true, -4.9e-324},
        {" 700 ", true, 700},
        {std::string("100\0x", 5), false, 0},
        {std::string("100\0", 4), false, 0},
        {"1e400", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = defaultFileEnglish;
        file.replace(file.find("350"), 3, c.text);
        dir.write("3d_ini.dat", file);
        if (c.number) {
            loadSettings();
            EXPECT_EQ(view.viewDistance, c.value);
        } else {
            EXPECT_EXIT(loadSettings(), testing::ExitedWithCode(1), "3d_ini.dat.*value 8");
        }
    }
}

// The flag word is 32 bits, written unsigned by saveSettings and perhaps signed by others: any
// whole number that a 32-bit word can be written as is read as those bits, and anything
// beyond is refused rather than wrapped to other bits.
TEST_F(SettingsTest, TheFlagWordHoldsExactlyThe32BitRange) {
    // The two ends are tested with their neighbours: 4294967295 is 2^32 - 1 and -2147483648 is
    // -2^31. A negative number gives its two's complement bits, so -1 sets all 32, and a fraction
    // is cut off, 378.9 to 378.
    const struct {
        const char* text; // value 1
        bool accepted;
        uint32_t flags;
    } cases[] = {
        {"4294967295", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},
        {"-1", true, 0xFFFFFFFFu},
        {"-2147483648", true, 0x80000000u},
        {"-2147483649", false, 0},
        {"1e10", false, 0},
        {"378.9", true, 378},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = defaultFileEnglish;
        file.replace(0, 3, c.text); // "362"
        dir.write("3d_ini.dat", file);
        if (c.accepted) {
            loadSettings();
            EXPECT_EQ(settings.settingsFlags, c.flags);
        } else {
            // The space after the 1 keeps the pattern from matching values 10 to 19.
            EXPECT_EXIT(loadSettings(), testing::ExitedWithCode(1), "3d_ini.dat.*value 1 ");
        }
    }
}

TEST_F(SettingsTest, AFileTooLargeToBeAParameterFileGetsAMessage) {
    // Valid values first: the size alone makes it no parameter file.
    dir.write("3d_ini.dat", defaultFileEnglish + std::string(70000, 'x') + "\r\n");
    EXPECT_EXIT(loadSettings(), testing::ExitedWithCode(1), "3d_ini.dat is too large");
    // Saving reads the existing file first to keep its values, so it meets the same limit and ends
    // before writing.
    EXPECT_EXIT(saveSettings(), testing::ExitedWithCode(1), "3d_ini.dat is too large");
}
