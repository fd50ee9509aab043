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

    auto chart = ParseCommandLine({"chart", "song.json", "--track", "Level_a"});
    EXPECT_EQ(chart.subcommand, "chart");
    EXPECT_EQ(chart.subArgs, (std::vector<std::string>{"song.json", "--track", "Level_a"}));
}

TEST(CommandLineTest, BadInputIsExplained) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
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
         }) {
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
    }
}

TEST(CommandLineTest, HelpNamesEveryOption) {
    std::string help = game::HelpText();
    for (const char* opt : {"--help", "--version", "--headless", "--frames", "--seed", "--data-dir", "--content-dir",
                            "--screenshot", "--gallery", "--fullscreen", "--offline", "chart", "table-check"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}
