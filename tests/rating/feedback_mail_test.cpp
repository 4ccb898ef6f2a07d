// The feedback e-mail's exact bytes, the percent-encoding under it and the language names in its body.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/percent_encoding.h"
#include "platform/backend/system_language_name.h"
#include "shell/feedback_mail.h"

namespace dm {
namespace {

// Checks the text handed to a mail program when a player sends feedback, from whole mailto URL
// down to the encoding of single bytes. A row's device facts go through FeedbackMail::Url and must
// match a literal string, so a change to label padding, separators or the version text fails the
// three rows together. The remaining tests check the unencoded body, PercentEncode and
// SystemLanguageName by themselves, which shows the layer a broken URL comes from.
struct MailCase {
  const char* name;
  DeviceFacts facts;
  const char* url;
};

class FeedbackMailTest : public ::testing::TestWithParam<MailCase> {};

TEST_P(FeedbackMailTest, TheUrlHasExactlyTheseBytes) {
  const MailCase& c = GetParam();
  EXPECT_EQ(FeedbackMail::Url("support@doodlemere.example.com", c.facts), c.url);
}

// Labels are padded to nine columns before the colon: "Device" takes three %20 and "OS" seven. The
// version is not among the facts, so 0.3.4 has to be changed here when the program's version text
// changes. Empty facts keep their lines, including the space after the colon.
INSTANTIATE_TEST_SUITE_P(
    Devices, FeedbackMailTest,
    ::testing::Values(
        MailCase{"Ascii",
                 {"Pixel 7", "Android OS 14 / API-34", "English"},
                 "mailto:support@doodlemere.example.com?subject=Doodlemere&body="
                 "%0A%0A-----------------------------%0A%0A"
                 "Device%20%20%20%3A%20Pixel%207%0A"
                 "OS%20%20%20%20%20%20%20%3A%20Android%20OS%2014%20%2F%20API-34%0A"
                 "Ver%20%20%20%20%20%20%3A%200.3.4%0A"
                 "Language%20%3A%20English%0A"},
        MailCase{"NonAsciiDevice",
                 {"Pixel 日本", "Debian GNU/Linux 12 (bookworm); Linux 6.1.0 x86_64", "Japanese"},
                 "mailto:support@doodlemere.example.com?subject=Doodlemere&body="
                 "%0A%0A-----------------------------%0A%0A"
                 "Device%20%20%20%3A%20Pixel%20%E6%97%A5%E6%9C%AC%0A"
                 "OS%20%20%20%20%20%20%20%3A%20Debian%20GNU%2FLinux%2012%20%28bookworm%29%3B%20Linux%206.1.0%20x86_64%0A"
                 "Ver%20%20%20%20%20%20%3A%200.3.4%0A"
                 "Language%20%3A%20Japanese%0A"},
        MailCase{"EmptyFacts",
                 {"", "", "Unknown"},
                 "mailto:support@doodlemere.example.com?subject=Doodlemere&body="
                 "%0A%0A-----------------------------%0A%0A"
                 "Device%20%20%20%3A%20%0A"
                 "OS%20%20%20%20%20%20%20%3A%20%0A"
                 "Ver%20%20%20%20%20%20%3A%200.3.4%0A"
                 "Language%20%3A%20Unknown%0A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeedbackMailBodyTest, TheRuleIsTwentyNineDashesBetweenBlankLines) {
  const std::string body = FeedbackMail::Body({"M", "O", "English"});
  // rfind with position 0 can match only at the very start, so this is a starts-with test that
  // leaves the later lines unchecked.
  EXPECT_EQ(body.rfind("\n\n" + std::string(29, '-') + "\n\nDevice   : M\n", 0), 0u) << body;
}

struct EncodingCase {
  const char* text;
  const char* encoded;
};

TEST(PercentEncodeTest, EverythingButTheUnreservedBytesBecomesHex) {
  // Escapes are made per UTF-8 byte, not per character: é gives two and the emoji four. A space
  // becomes %20, while a literal plus must become %2B.
  const EncodingCase cases[] = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {" ", "%20"},
      {"a+b=c&d?e/f#g", "a%2Bb%3Dc%26d%3Fe%2Ff%23g"},
      {"100%", "100%25"},
      {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
      {"\r\n\t", "%0D%0A%09"},
      {"café", "caf%C3%A9"},
      {"日本", "%E6%97%A5%E6%9C%AC"},
      {"😀", "%F0%9F%98%80"},
      {"\x7f", "%7F"},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
  // The length is passed because the constructor taking only a pointer would stop at the zero byte
  // and leave just "a".
  EXPECT_EQ(PercentEncode(std::string("a\0b", 3)), "a%00b") << "an embedded zero byte is data too";
}

TEST(SystemLanguageNameTest, CodesGiveTheEnumerationsNames) {
  // Both "iw" and "he" must give Hebrew, and upper case is accepted. A three-letter code is not
  // cut down to its first two letters: "eng" is Unknown.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "English"}, {"ja", "Japanese"},  {"JA", "Japanese"},        {"de", "German"},
      {"zh", "Chinese"}, {"pt", "Portuguese"}, {"nb", "Norwegian"},     {"iw", "Hebrew"},
      {"he", "Hebrew"},  {"sr", "SerboCroatian"}, {"hu", "Hungarian"}, {"", "Unknown"},
      {"xx", "Unknown"}, {"eng", "Unknown"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(SystemLanguageName(code), name) << code;
}

}  // namespace
}  // namespace dm
