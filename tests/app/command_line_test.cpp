/*
 * Checks what ParseCommandLine makes of an argument list that starts straight at the first option
 * or subcommand: the fields it fills, the arguments it leaves for a subcommand, and the exact text
 * it puts in error. Each call parses its own list and returns its own result, so no case depends
 * on another. The help text is searched separately for the option names.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using game::ParseCommandLine;

TEST(CommandLineTest, OptionsAndSubcommands) {
    auto cl = ParseCommandLine({"--headless", "--frames", "120", "--seed", "42", "--data-dir", "/tmp/x"});
    EXPECT_TRUE(cl.error.empty());
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.frames, 120);
    EXPECT_EQ(cl.seed, 42u);
    EXPECT_EQ(cl.dataDir, "/tmp/x");
    // A value may begin with one dash: a negative-looking name is still a name.
    EXPECT_EQ(ParseCommandLine({"--data-dir", "-x", "--screenshot", "out/a.png"}).dataDir, "-x");
    EXPECT_EQ(ParseCommandLine({"--screenshot", "out/a.png"}).screenshot, "out/a.png");
    auto sized = ParseCommandLine({"--window-size", "720x1280", "--stats"});
    EXPECT_TRUE(sized.error.empty()) << sized.error;
    // The pair is width first, in the order it is typed: 720x1280 gives (720, 1280).
    EXPECT_EQ(sized.windowSize, std::make_pair(720, 1280));
    EXPECT_TRUE(sized.stats);

    auto chart = ParseCommandLine({"chart", "song.json", "--track", "Level_a"});
    EXPECT_EQ(chart.subcommand, "chart");
    // What follows the subcommand is kept as it was typed and in order: --track lands in subArgs
    // with its value.
    EXPECT_EQ(chart.subArgs, (std::vector<std::string>{"song.json", "--track", "Level_a"}));
}

TEST(CommandLineTest, BadInputIsExplained) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Messages are compared whole, so a change of wording in the parser has to be made here too.
    // One dash still makes a value: -3 gets as far as the number check and is quoted back, while a
    // following --frames is refused as an option before --seed looks for a number.
    for (const Case& c : std::vector<Case>{
             {{"--frames"}, "--frames needs a value"},
             {{"--frames", "-3"}, "--frames takes a whole number of frames, not '-3'"},
             {{"--seed", "abc"}, "--seed takes a whole number from 0 to 4294967295, not 'abc'"},
             {{"--bogus"}, "unknown option '--bogus' (see tiles --help)"},
             {{"--data-dir", "--frames", "60"}, "--data-dir needs a value, not the option '--frames'"},
             {{"--content-dir", "--headless"}, "--content-dir needs a value, not the option '--headless'"},
             {{"--seed", "--frames"}, "--seed needs a value, not the option '--frames'"},
             {{"--screenshot", "shot.jpg"}, "--screenshot writes a PNG: the file name must end in .png, not 'shot.jpg'"},
             {{"--screenshot", ".png"}, "--screenshot writes a PNG: the file name must end in .png, not '.png'"},
             {{"--window-size", "720"}, "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '720'"},
             {{"--window-size", "80x1280"}, "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '80x1280'"},
             {{"--window-size", "720x-5"}, "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '720x-5'"},
             {{"--window-size", "720x1280x3"}, "--window-size takes WIDTHxHEIGHT in points, at least 90x160, such as 720x1280, not '720x1280x3'"},
         }) {
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
    }
}

TEST(CommandLineTest, HelpNamesEveryOption) {
    std::string help = game::HelpText();
    // This list is kept by hand: a new option or subcommand is checked only once its name is added
    // here.
    for (const char* opt : {"--help", "--version", "--headless", "--frames", "--seed", "--data-dir", "--content-dir",
                            "--screenshot", "--gallery", "--fullscreen", "--offline", "--window-size", "--stats", "chart", "table-check"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}
