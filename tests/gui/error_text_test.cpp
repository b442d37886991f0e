// The windows' wording of the core's errors: every kind in Chinese with all its data, and the
// main window's given English texts kept where they are given.
#include "gui/error_text.h"

#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

// Data that shows where each placeholder went: no letter, and none of them a substring of another.
const QStringList kData = {QStringLiteral("〈甲〉"), QStringLiteral("〈乙〉"),
                           QStringLiteral("〈丙〉")};

// The data items that `text` shows.
QSet<QString> Shown(const QString &text) {
  QSet<QString> shown;
  for (const QString &item : kData)
    if (text.contains(item))
      shown.insert(item);
  return shown;
}

// Names of formats, keywords and units that a Chinese message names as they are written.
const QRegularExpression kNames(QStringLiteral(
    R"(ParaTranz|XLIFF|gettext|msgid_plural|msgid|msgstr|trans-unit|source|original|section|)"
    R"(translation|file|\\x|U\+([0-9A-F]{4})?|UTF-8|UTF-16|GiB|zip|jar|\.json|\.csv|\.xlf|)"
    R"(\.xliff|\.po|PO|\bid\b)"));

ErrorKind KindAt(int i) { return static_cast<ErrorKind>(i); }

TEST(ErrorTextTest, EveryKindIsChineseAndShowsAllItsData) {
  for (int i = 0; i <= static_cast<int>(kLastErrorKind); ++i) {
    const Error error(KindAt(i), kData, EACCES);
    const QString chinese = text::ErrorText(error, text::GivenTexts::Translated);
    SCOPED_TRACE(error.message().toStdString() + " / " + chinese.toStdString());
    QString letters = chinese;
    letters.remove(SystemErrorText(EACCES));
    for (const QString &item : kData)
      letters.remove(item);
    letters.remove(kNames);
    EXPECT_FALSE(letters.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
    EXPECT_TRUE(letters.contains(QRegularExpression(QStringLiteral("\\p{Han}"))) ||
                KindAt(i) == ErrorKind::ParserMessage);
    // The same data as the English wording: no path or number lost in the translation.
    EXPECT_EQ(Shown(chinese), Shown(error.message()));
    EXPECT_EQ(chinese.contains(SystemErrorText(EACCES)),
              error.message().contains(SystemErrorText(EACCES)));
  }
}

TEST(ErrorTextTest, TheMainWindowKeepsItsGivenTextsAndTranslatesTheRest) {
  const QString path = QStringLiteral("/模组/a%2b.jar"); // a "%2" in a path stays as it is
  const QString system = SystemErrorText(EACCES);
  const struct {
    Error error;
    QString kept;       // in the main window
    QString translated; // in the pack window
  } cases[] = {
      {OpenError(path, EACCES), "Cannot open file \"" + path + "\". " + system,
       "无法打开文件“" + path + "”。" + system},
      {WriteError(path, EACCES), "Unable to write to " + path + "\n" + system,
       "无法写入 " + path + "\n" + system},
      {Error(ErrorKind::StreamRead), "Stream read error", "读取文件时出错"},
      {Error(ErrorKind::OutOfMemory), "Out of memory", "内存不足"},
      {Error(ErrorKind::CannotReadJar, {path}, {ErrorKind::NotZip, {}}),
       "无法读取“" + path + "”：不是 zip 压缩包", "无法读取“" + path + "”：不是 zip 压缩包"},
      {Error(ErrorKind::CannotReadEntry, {"net/A.class", path}, {ErrorKind::ReadFailed, {}, EIO}),
       "无法读取“" + path + "”中的“net/A.class”：读取出错：" + SystemErrorText(EIO),
       "无法读取“" + path + "”中的“net/A.class”：读取出错：" + SystemErrorText(EIO)},
      {Error(ErrorKind::MalformedLine, {"bad.csv", "3"}, {ErrorKind::CsvTooFewFields, {"2", "3"}}),
       "文件“bad.csv”格式有误，第3行：只有 2 个字段，而标题行有 3 列",
       "文件“bad.csv”格式有误，第3行：只有 2 个字段，而标题行有 3 列"},
      // A mod's metadata passed over, by the TOML reader (its line first) or Qt's JSON reader.
      {Error(ErrorKind::MetadataPassedOver, {path, "META-INF/mods.toml"},
             {ErrorKind::TomlKeyTwice, {"3", "modId"}}),
       "已跳过模组元数据“" + path + "!/META-INF/mods.toml”：第3行：键“modId”出现了两次",
       "已跳过模组元数据“" + path + "!/META-INF/mods.toml”：第3行：键“modId”出现了两次"},
      {Error(ErrorKind::MetadataPassedOver, {path, "fabric.mod.json"},
             {ErrorKind::MetadataJsonError, {"非法数字", "8"}}),
       "已跳过模组元数据“" + path + "!/fabric.mod.json”：非法数字（偏移量 8 处）",
       "已跳过模组元数据“" + path + "!/fabric.mod.json”：非法数字（偏移量 8 处）"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(text::ErrorText(c.error, text::GivenTexts::Kept), c.kept);
    EXPECT_EQ(text::ErrorText(c.error, text::GivenTexts::Translated), c.translated);
  }
}

} // namespace
} // namespace brenvik
