// charfreq and pairfreq run as a user runs them: the dialogue, the two reports byte for byte,
// and every way a run can fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/programs.h"
#include "tests/run.h"

namespace {

using testing_support::Build;
using testing_support::BuildsOf;
using testing_support::FileExists;
using testing_support::ProgramPath;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kDialogue = "Read the file:\nOutput file:\n";

// Bytes given by a literal that may hold zero bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

struct Case {
  const char* what;
  std::string input;
  std::string report;
};

class Charstats : public testing::Test {
 protected:
  // Runs the build of a program in the file of bin/ given.
  RunResult Run(const std::string& file, const std::string& answers, RunOptions options = {}) {
    options.input = answers;
    options.cwd = dir.path();
    return RunProgram(ProgramPath(file), options);
  }

  // Counts input as the file "in" into the report "out" and returns the report, after checking
  // that the run went as the dialogue says.
  std::string Report(const std::string& file, const std::string& input) {
    WriteFile(dir.File("in"), input);
    const RunResult r = Run(file, "in\nout\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDialogue);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("in")), input) << "the input was changed";
    return ReadFile(dir.File("out"));
  }

  TempDir dir;
};

TEST_F(Charstats, CharfreqWritesALineForEachCodeThatOccurs) {
  const Case cases[] = {
      {"empty", "", ""},
      {"one byte", "A", "65\tA\t1\n"},
      {"a a b line feed", "aab\n", "10\t\t1\n97\ta\t2\n98\tb\t1\n"},
      {"control bytes", "\x01\x1f\t\x1f", "1\t\t1\n9\t\t1\n31\t\t2\n"},
      {"zero bytes", Bytes("\0x\0"), "0\t\t2\n120\tx\t1\n"},
      {"carriage return, line feed", "\r\n\r\n", "10\t\t2\n13\t\t2\n"},
      {"space and 127", " \x7f ", "32\t \t2\n127\t\x7f\t1\n"},
      {"233 three times, 255", "\xe9\xff\xe9\xe9", "233\t\xe9\t3\n255\t\t1\n"},
      {"128 and 254", "\xfe\x80", "128\t\x80\t1\n254\t\xfe\t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report("charfreq", c.input), c.report);
  }
}

// Every code once more than the one before it, in descending order: each line comes out in
// its place, in the form its code calls for.
TEST_F(Charstats, CharfreqWalksAllCodesInOrder) {
  std::string input;
  for (int code = 255; code >= 0; --code)
    input.append(static_cast<std::size_t>(code) + 1, static_cast<char>(code));
  EXPECT_EQ(Report("charfreq", input),
            "0\t\t1\n1\t\t2\n2\t\t3\n3\t\t4\n4\t\t5\n5\t\t6\n6\t\t7\n7\t\t8\n8\t\t9\n9\t\t10\n"
            "10\t\t11\n11\t\t12\n12\t\t13\n13\t\t14\n14\t\t15\n15\t\t16\n16\t\t17\n17\t\t18\n"
            "18\t\t19\n19\t\t20\n20\t\t21\n21\t\t22\n22\t\t23\n23\t\t24\n24\t\t25\n25\t\t26\n"
            "26\t\t27\n27\t\t28\n28\t\t29\n29\t\t30\n30\t\t31\n31\t\t32\n32\t \t33\n33\t!\t34\n"
            "34\t\"\t35\n35\t#\t36\n36\t$\t37\n37\t%\t38\n38\t&\t39\n39\t'\t40\n40\t(\t41\n"
            "41\t)\t42\n42\t*\t43\n43\t+\t44\n44\t,\t45\n45\t-\t46\n46\t.\t47\n47\t/\t48\n"
            "48\t0\t49\n49\t1\t50\n50\t2\t51\n51\t3\t52\n52\t4\t53\n53\t5\t54\n54\t6\t55\n"
            "55\t7\t56\n56\t8\t57\n57\t9\t58\n58\t:\t59\n59\t;\t60\n60\t<\t61\n61\t=\t62\n"
            "62\t>\t63\n63\t?\t64\n64\t@\t65\n65\tA\t66\n66\tB\t67\n67\tC\t68\n68\tD\t69\n"
            "69\tE\t70\n70\tF\t71\n71\tG\t72\n72\tH\t73\n73\tI\t74\n74\tJ\t75\n75\tK\t76\n"
            "76\tL\t77\n77\tM\t78\n78\tN\t79\n79\tO\t80\n80\tP\t81\n81\tQ\t82\n82\tR\t83\n"
            "83\tS\t84\n84\tT\t85\n85\tU\t86\n86\tV\t87\n87\tW\t88\n88\tX\t89\n89\tY\t90\n"
            "90\tZ\t91\n91\t[\t92\n92\t\\\t93\n93\t]\t94\n94\t^\t95\n95\t_\t96\n96\t`\t97\n"
            "97\ta\t98\n98\tb\t99\n99\tc\t100\n100\td\t101\n101\te\t102\n102\tf\t103\n103\tg\t104\n"
            "104\th\t105\n105\ti\t106\n106\tj\t107\n107\tk\t108\n108\tl\t109\n109\tm\t110\n"
            "110\tn\t111\n111\to\t112\n112\tp\t113\n113\tq\t114\n114\tr\t115\n115\ts\t116\n"
            "116\tt\t117\n117\tu\t118\n118\tv\t119\n119\tw\t120\n120\tx\t121\n121\ty\t122\n"
            "122\tz\t123\n123\t{\t124\n124\t|\t125\n125\t}\t126\n126\t~\t127\n127\t\x7f\t128\n"
            "128\t\x80\t129\n129\t\x81\t130\n130\t\x82\t131\n131\t\x83\t132\n132\t\x84\t133\n"
            "133\t\x85\t134\n134\t\x86\t135\n135\t\x87\t136\n136\t\x88\t137\n137\t\x89\t138\n"
            "138\t\x8a\t139\n139\t\x8b\t140\n140\t\x8c\t141\n141\t\x8d\t142\n142\t\x8e\t143\n"
            "143\t\x8f\t144\n144\t\x90\t145\n145\t\x91\t146\n146\t\x92\t147\n147\t\x93\t148\n"
            "148\t\x94\t149\n149\t\x95\t150\n150\t\x96\t151\n151\t\x97\t152\n152\t\x98\t153\n"
            "153\t\x99\t154\n154\t\x9a\t155\n155\t\x9b\t156\n156\t\x9c\t157\n157\t\x9d\t158\n"
            "158\t\x9e\t159\n159\t\x9f\t160\n160\t\xa0\t161\n161\t\xa1\t162\n162\t\xa2\t163\n"
            "163\t\xa3\t164\n164\t\xa4\t165\n165\t\xa5\t166\n166\t\xa6\t167\n167\t\xa7\t168\n"
            "168\t\xa8\t169\n169\t\xa9\t170\n170\t\xaa\t171\n171\t\xab\t172\n172\t\xac\t173\n"
            "173\t\xad\t174\n174\t\xae\t175\n175\t\xaf\t176\n176\t\xb0\t177\n177\t\xb1\t178\n"
            "178\t\xb2\t179\n179\t\xb3\t180\n180\t\xb4\t181\n181\t\xb5\t182\n182\t\xb6\t183\n"
            "183\t\xb7\t184\n184\t\xb8\t185\n185\t\xb9\t186\n186\t\xba\t187\n187\t\xbb\t188\n"
            "188\t\xbc\t189\n189\t\xbd\t190\n190\t\xbe\t191\n191\t\xbf\t192\n192\t\xc0\t193\n"
            "193\t\xc1\t194\n194\t\xc2\t195\n195\t\xc3\t196\n196\t\xc4\t197\n197\t\xc5\t198\n"
            "198\t\xc6\t199\n199\t\xc7\t200\n200\t\xc8\t201\n201\t\xc9\t202\n202\t\xca\t203\n"
            "203\t\xcb\t204\n204\t\xcc\t205\n205\t\xcd\t206\n206\t\xce\t207\n207\t\xcf\t208\n"
            "208\t\xd0\t209\n209\t\xd1\t210\n210\t\xd2\t211\n211\t\xd3\t212\n212\t\xd4\t213\n"
            "213\t\xd5\t214\n214\t\xd6\t215\n215\t\xd7\t216\n216\t\xd8\t217\n217\t\xd9\t218\n"
            "218\t\xda\t219\n219\t\xdb\t220\n220\t\xdc\t221\n221\t\xdd\t222\n222\t\xde\t223\n"
            "223\t\xdf\t224\n224\t\xe0\t225\n225\t\xe1\t226\n226\t\xe2\t227\n227\t\xe3\t228\n"
            "228\t\xe4\t229\n229\t\xe5\t230\n230\t\xe6\t231\n231\t\xe7\t232\n232\t\xe8\t233\n"
            "233\t\xe9\t234\n234\t\xea\t235\n235\t\xeb\t236\n236\t\xec\t237\n237\t\xed\t238\n"
            "238\t\xee\t239\n239\t\xef\t240\n240\t\xf0\t241\n241\t\xf1\t242\n242\t\xf2\t243\n"
            "243\t\xf3\t244\n244\t\xf4\t245\n245\t\xf5\t246\n246\t\xf6\t247\n247\t\xf7\t248\n"
            "248\t\xf8\t249\n249\t\xf9\t250\n250\t\xfa\t251\n251\t\xfb\t252\n252\t\xfc\t253\n"
            "253\t\xfd\t254\n254\t\xfe\t255\n255\t\t256\n");
}

// The cases of pairfreq run with pairfreq and with each of its variants.
class Pairfreq : public Charstats, public testing::WithParamInterface<Build> {
 protected:
  std::string Report(const std::string& input) { return Charstats::Report(GetParam().file, input); }
};

TEST_P(Pairfreq, WritesTheDistinctPairsAndALineForEach) {
  const Case cases[] = {
      {"empty", "", "0\n"},
      {"one byte", "a", "0\n"},
      {"only high bytes", "\xc3\xa9\xff\x80", "0\n"},
      {"a b a b", "abab", "2\na\tb\t2\nb\ta\t1\n"},
      {"pairs overlap", "aaa", "1\na\ta\t2\n"},
      {"high bytes between",
       "a\xc3\xa9"
       "b",
       "1\na\tb\t1\n"},
      {"high bytes first and last",
       "\xff\xe9"
       "ab\x80",
       "1\na\tb\t1\n"},
      {"high bytes keep the previous character", "\x7f\xff\x7f", "1\n\x7f\t\x7f\t1\n"},
      {"the lowest high byte first",
       "\x80"
       "ab",
       "1\na\tb\t1\n"},
      {"across a line end", "a\nb", "2\n\tb\t1\na\t\t1\n"},
      {"carriage return, line feed", "x\r\ny", "3\n\ty\t1\n\t\t1\nx\t\t1\n"},
      {"zero bytes", Bytes("a\0\0b"), "3\n\t\t1\n\tb\t1\na\t\t1\n"},
      {"two control bytes", "\x01\x02\x01", "2\n\t\t1\n\t\t1\n"},
      {"space and 127", " \x7f ", "2\n \t\x7f\t1\n\x7f\t \t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Report(c.input), c.report);
  }
}

// Rows run from 0 to 255 and the columns within a row likewise, whatever order the pairs came in.
TEST_P(Pairfreq, WalksRowsThenColumns) {
  EXPECT_EQ(Report("zb za ab aa"),
            "8\n"
            " \ta\t2\n"
            " \tz\t1\n"
            "a\t \t1\n"
            "a\ta\t1\n"
            "a\tb\t1\n"
            "b\t \t2\n"
            "z\ta\t1\n"
            "z\tb\t1\n");
}

// Text with bytes of 128 or more now seldom, now often, and runs of one byte: the ways of
// counting pairs, the marking and the drop, each get whole blocks of their own and hand over to
// each other in pairfreq, and every variant writes the same report.
TEST_F(Charstats, PairfreqVariantsWriteTheReportOfPairfreqOnTextOfEveryKind) {
  constexpr unsigned kHighPercent[] = {0, 1, 4, 9, 30, 100};
  std::mt19937 rng(5);
  std::string input;
  for (unsigned block = 0; block < 24; ++block) {
    const unsigned high_percent = kHighPercent[block % 6];
    for (std::size_t i = 0; i < (std::size_t{256} << 10) + 77; ++i) {
      const bool high = rng() % 100 < high_percent;
      input += static_cast<char>(high ? 128 + rng() % 128 : block % 4 == 3 ? 'z' : 32 + rng() % 95);
    }
  }
  const std::string report = Report("pairfreq", input);
  EXPECT_GT(report.size(), 95u * 95u);
  for (const Build& build : BuildsOf({"pairfreq"}, testing_support::Twins::kIncluded)) {
    if (build.file == build.program) continue;
    SCOPED_TRACE(build.file);
    EXPECT_TRUE(Report(build.file, input) == report);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, Pairfreq,
                         testing::ValuesIn(BuildsOf({"pairfreq"},
                                                    testing_support::Twins::kIncluded)),
                         testing_support::BuildName);

// The cases of both programs run with each of them and with each of their variants.
class BothPrograms : public Charstats, public testing::WithParamInterface<Build> {
 protected:
  std::string Prog() const { return GetParam().program; }
  RunResult Run(const std::string& answers, RunOptions options = {}) {
    return Charstats::Run(GetParam().file, answers, options);
  }
  // What the files of the folder hold, name by name, to show that a failed run touched none.
  std::vector<std::string> Listing() const {
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string line = entry.path().filename().string();
      if (entry.is_regular_file()) line += ": " + ReadFile(entry.path().string());
      listing.push_back(line);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
  }
};

// The whole file is counted before it is emptied, so it ends up holding the report of what it
// held.
TEST_P(BothPrograms, ReportOverTheirOwnInput) {
  WriteFile(dir.File("data"), Prog() == "charfreq" ? "aab\n" : "abab");
  const RunResult r = Run("data data\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("data")),
            Prog() == "charfreq" ? "10\t\t1\n97\ta\t2\n98\tb\t1\n" : "2\na\tb\t2\nb\ta\t1\n");
}

TEST_P(BothPrograms, TakeTheNamesFromOneLineAndNamesOfAnyLength) {
  const std::string long_in(150, 'i'), long_out(200, 'o');
  WriteFile(dir.File(long_in), "aa");
  const RunResult r = Run("  " + long_in + " \t " + long_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File(long_out)), Prog() == "charfreq" ? "97\ta\t2\n" : "1\na\ta\t1\n");
}

// The longest names the system opens, 4095 bytes, are taken whole.
TEST_P(BothPrograms, TakeTheLongestNamesTheSystemOpens) {
  const auto longest = [](const std::string& file) {
    std::string name = ".";
    name.append(4095 - 1 - file.size(), '/');
    return name + file;
  };
  WriteFile(dir.File("in"), "aa");
  ASSERT_EQ(longest("in").size(), 4095u);
  const RunResult r = Run(longest("in") + " " + longest("out") + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("out")), Prog() == "charfreq" ? "97\ta\t2\n" : "1\na\ta\t1\n");
}

// With standard error closed the input must not take its place: a report named after standard
// error would otherwise overwrite the input.
TEST_P(BothPrograms, NeverLetTheInputTakeThePlaceOfStandardError) {
  WriteFile(dir.File("in"), "abc");
  RunOptions options;
  options.close_stderr = true;
  const RunResult r = Run("in /dev/stderr\n", options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(ReadFile(dir.File("in")), "abc");
}

TEST_P(BothPrograms, EmptyAnExistingReport) {
  WriteFile(dir.File("in"), "");
  WriteFile(dir.File("out"), std::string(5000, 'x'));
  EXPECT_EQ(Run("in out\n").status, 0);
  EXPECT_EQ(ReadFile(dir.File("out")), Prog() == "charfreq" ? "" : "0\n");
}

// Each failure: one line on standard error, exit status 1, nothing more on standard output,
// and no file created, emptied or changed.
TEST_P(BothPrograms, FailWithoutTouchingAFile) {
  WriteFile(dir.File("in"), "abc");
  WriteFile(dir.File("old"), "an earlier report\n");
  const auto before = Listing();
  struct Failure {
    std::string answers;
    const char* out;
    const char* message;
  } failures[] = {
      {"", "Read the file:\n", "cannot read the input file name: end of input"},
      {" \n\t ", "Read the file:\n", "cannot read the input file name: end of input"},
      {"in\n", kDialogue, "cannot read the output file name: end of input"},
      {"missing out\n", kDialogue, "cannot open 'missing': No such file or directory"},
      {"missing old\n", kDialogue, "cannot open 'missing': No such file or directory"},
      {"nodir/in out\n", kDialogue, "cannot open 'nodir/in': No such file or directory"},
      {". out\n", kDialogue, "cannot read '.': Is a directory"},
      {". old\n", kDialogue, "cannot read '.': Is a directory"},
      {"in nodir/out\n", kDialogue, "cannot create 'nodir/out': No such file or directory"},
      {"in .\n", kDialogue, "cannot create '.': Is a directory"},
      // The system would take a name only up to its zero byte, and open another file.
      {Bytes("in\0.txt out\n"), kDialogue, "cannot open 'in\\000.txt': the name holds a zero byte"},
      {Bytes("in \0old\n"), kDialogue, "cannot create '\\000old': the name holds a zero byte"},
      // A name is shown so that it cannot drive the terminal; printable UTF-8 stays as it is.
      {"\033[2Jgone out\n", kDialogue, "cannot open '\\033[2Jgone': No such file or directory"},
      {"in nodir/\xff\x7f\n", kDialogue,
       "cannot create 'nodir/\\377\\177': No such file or directory"},
      {"caf\xc3\xa9 out\n", kDialogue, "cannot open 'caf\xc3\xa9': No such file or directory"},
      // A name the system cannot open, however long, is not read to its end.
      {std::string(1 << 20, '\0'), "Read the file:\n",
       "cannot read the input file name: File name too long"},
      {std::string(4096, 'i'), "Read the file:\n",
       "cannot read the input file name: File name too long"},
      {"in " + std::string(4096, 'o'), kDialogue,
       "cannot read the output file name: File name too long"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.answers);
    const RunResult r = Run(f.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, f.out);
    EXPECT_EQ(r.err, Prog() + ": " + f.message + "\n");
    EXPECT_EQ(Listing(), before);
  }
}

TEST_P(BothPrograms, FailWhenStandardInputIsClosed) {
  RunOptions options;
  options.close_stdin = true;
  const RunResult r = Run("", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Read the file:\n");
  EXPECT_EQ(r.err, Prog() + ": cannot read the input file name: Bad file descriptor\n");
}

TEST_P(BothPrograms, FailWhenTheInputMayNotBeRead) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read any file";
  WriteFile(dir.File("secret"), "abc");
  ASSERT_EQ(chmod(dir.File("secret").c_str(), 0), 0);
  const RunResult r = Run("secret out\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Prog() + ": cannot open 'secret': Permission denied\n");
  EXPECT_FALSE(FileExists(dir.File("out")));
}

TEST_P(BothPrograms, ReportAFailedWriteOfTheReport) {
  WriteFile(dir.File("in"), "abc");
  const RunResult r = Run("in /dev/full\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kDialogue);
  EXPECT_EQ(r.err, Prog() + ": cannot write '/dev/full': No space left on device\n");
}

// More than 2^31 zero bytes and then one letter: every count past what 32 bits hold comes out
// whole. The file is sparse, so it costs no disk.
TEST_P(BothPrograms, CountPastTwoToTheThirtyOne) {
  constexpr off_t kZeros = (off_t{1} << 31) + 1;
  const std::string path = dir.File("big");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kZeros), 0);
  ASSERT_EQ(pwrite(fd, "A", 1, kZeros), 1);
  ASSERT_EQ(close(fd), 0);

  const RunResult r = Run("big out\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.File("out")),
            Prog() == "charfreq" ? "0\t\t2147483649\n65\tA\t1\n" : "2\n\t\t2147483648\n\tA\t1\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, BothPrograms,
                         testing::ValuesIn(BuildsOf({"charfreq", "pairfreq"})),
                         testing_support::BuildName);

}  // namespace
