// The pack window's fixed texts, in one place: captions, prompts, statuses and notices.
#pragma once

#include "messages/texts.h"

#include <QString>

namespace brenvik::packtext {

// These texts are inline functions rather than global QString objects, so several source files can
// include them without breaking the one-definition rule and without depending on the order in
// which globals are built. QStringLiteral lays the characters down at compile time, so a call for
// a fixed text copies nothing to the heap.
inline QString AppTitle() { return QStringLiteral("Brenvik 语言包"); }
inline QString NewPackName() { return QStringLiteral("新语言包"); }
// Marks a proposed file name as the new one beside an old one: "crystal-1.1-新.ini".
inline QString NewNameMark() { return QStringLiteral("-新"); }
inline QString NoBuild() { return QStringLiteral("未打开构建"); }
inline QString PackLabel() { return QStringLiteral("语言包："); }
inline QString BuildLabel() { return QStringLiteral("构建："); }

// The trailing "…" follows the desktop convention for actions that ask for something, such as a
// file, before they act; 保存 and 退出 go without it.
inline QString OpenPackAction() { return QStringLiteral("打开语言包…"); }
inline QString NewPackAction() { return QStringLiteral("新建语言包"); }
inline QString OpenFolderAction() { return QStringLiteral("打开构建文件夹…"); }
inline QString OpenJarAction() { return QStringLiteral("打开 jar…"); }
inline QString SaveAction() { return QStringLiteral("保存"); }
inline QString SaveAsAction() { return QStringLiteral("另存为…"); }
inline QString ImportAction() { return QStringLiteral("导入译文…"); }
inline QString ExportAction() { return QStringLiteral("导出…"); }
inline QString QuitAction() { return QStringLiteral("退出"); }
inline QString UndoAction() { return QStringLiteral("撤销"); }
inline QString RedoAction() { return QStringLiteral("重做"); }
inline QString FindAction() { return QStringLiteral("查找"); }
inline QString NextTodoAction() { return QStringLiteral("下一条待办"); }
inline QString AdoptNearAction() { return QStringLiteral("改用新原文"); }
inline QString ConfirmAction() { return QStringLiteral("确认译文"); }
inline QString StopAction() { return QStringLiteral("停止"); }
inline QString FileMenu() { return QStringLiteral("文件"); }
inline QString EditMenu() { return QStringLiteral("编辑"); }

inline QString EntriesTab() { return QStringLiteral("条目"); }
inline QString WorklistTab() { return QStringLiteral("新文本"); }
inline QString SearchPrompt() { return QStringLiteral("搜索原文或译文"); }
inline QString ShowAllLiterals() { return QStringLiteral("显示全部字符串"); }

// The column captions share their names with the Column enumerators of EntriesModel and
// WorklistModel. Inside those classes an unqualified SectionColumn is the enumerator, so the
// caption has to be written packtext::SectionColumn().
inline QString SectionColumn() { return QStringLiteral("区段"); }
inline QString ClassColumn() { return QStringLiteral("class文件"); }
inline QString OriginalColumn() { return QStringLiteral("原文"); }
inline QString TranslationColumn() { return QStringLiteral("译文"); }
inline QString SuggestionColumn() { return QStringLiteral("建议"); }
// A line of the suggestions' tooltip: "铜矿石（同一原文，来自 本语言包）" or
// "铜矿（相近原文“Copper Ores”，来自 other-mod）".
inline QString SuggestionLine(const QString &translation, const QString &original,
                              const QString &source, bool sameOriginal) {
  // Both values go in through one arg() call, which fills the places in a single pass. Game texts
  // often hold marks like "%2" themselves: with chained calls, a translation "共 %2 个" would have
  // its own mark filled with the source.
  if (sameOriginal)
    return QStringLiteral("%1（同一原文，来自%2）").arg(translation, source);
  // Only a near match quotes the original it was made for, since the translation may then not fit
  // the row's text exactly.
  return QStringLiteral("%1（相近原文“%2”，来自%3）").arg(translation, original, source);
}
inline QString ThisPackSource() { return QStringLiteral("本语言包"); }
inline QString AcceptSuggestionAction() { return QStringLiteral("采用建议"); }
inline QString NoSuggestion() { return QStringLiteral("这一行没有可采用的建议"); }
inline QString StatusColumn() { return QStringLiteral("状态"); }
inline QString ProblemsColumn() { return QStringLiteral("问题"); }

inline QString Unchecked() { return QStringLiteral("未核对"); }
inline QString Applies() { return QStringLiteral("适用"); }
inline QString Moved() { return QStringLiteral("已移动"); }
inline QString Gone() { return QStringLiteral("已失效"); }
// This and the next text are marks, not statuses: WithMark puts them after one of the four
// statuses above, and TableFilter likewise filters by mark separately from status.
inline QString Untranslated() { return QStringLiteral("未翻译"); }
inline QString NeedsReview() { return QStringLiteral("需复核"); }
// A status with the marks of the row's translation: "适用 · 未翻译".
inline QString WithMark(const QString &status, const QString &mark) {
  // The result can be passed in again as the status to add a second mark: 适用, then 未翻译, then 需复核
  // gives "适用 · 未翻译 · 需复核".
  return status + QStringLiteral(" · ") + mark;
}
// The key is written out here and not read from the action, so a changed shortcut must be changed
// in this text too. PackTableView opens its editor on Enter only without Ctrl or Alt, which leaves
// Ctrl+Enter free for confirming.
inline QString NeedsReviewDetail() {
  return QStringLiteral("原文已改，译文沿用旧的，请复核后编辑或确认（Ctrl+Enter）");
}
inline QString AllStatuses() { return QStringLiteral("全部状态"); }
inline QString AllEntries() { return QStringLiteral("全部条目"); }
inline QString WithProblems() { return QStringLiteral("有问题"); }
inline QString WithoutProblems() { return QStringLiteral("无问题"); }

// The short name of a problem code, for the problems column and its filter.
inline QString ProblemName(const QString &code) {
  // Codes are compared whole and with letter case, so "Format" would not match. They are the
  // checker's identifiers, not display text, and must stay as they are when the names are
  // reworded.
  if (code == QLatin1String("format"))
    return QStringLiteral("格式符");
  if (code == QLatin1String("messageformat"))
    return QStringLiteral("{0} 参数");
  if (code == QLatin1String("colour"))
    return QStringLiteral("颜色代码");
  if (code == QLatin1String("newline"))
    return QStringLiteral("换行");
  if (code == QLatin1String("blank"))
    return QStringLiteral("首尾空白");
  if (code == QLatin1String("recipe"))
    return QStringLiteral("拼接标记");
  // A code without a name here is shown as it is, so a newly added check still appears in the
  // column and the filter instead of leaving a blank.
  return code;
}

// "已失效，新原文可能是：near"
inline QString GoneWithNear(const QString &near) {
  return QStringLiteral("已失效，新原文可能是：") + near;
}
// "已移动到：A.class、B.class"
inline QString MovedTo(const QString &classes) { return QStringLiteral("已移动到：") + classes; }
inline QString SharedWarning() {
  return QStringLiteral("注意：该字符串也用作类名、成员名或描述符，替换它可能让游戏出错");
}

// "适用 3 · 已移动 1 · 已失效 2"
QString StatusCounts(qsizetype unchecked, qsizetype applies, qsizetype moved, qsizetype gone);

// "条目已译 N，待办 M · 新文本已译 A，待译 B": the progress of the work.
inline QString Progress(qsizetype entriesDone, qsizetype entriesTodo, qsizetype textsDone,
                        qsizetype textsTodo) {
  // The order of the arguments is all that tells the four counts apart: Progress(3, 2, 5, 7) reads
  // "条目已译 3，待办 2 · 新文本已译 5，待译 7".
  return QStringLiteral("条目已译 %1，待办 %2 · 新文本已译 %3，待译 %4")
      .arg(QString::number(entriesDone), QString::number(entriesTodo), QString::number(textsDone),
           QString::number(textsTodo));
}

inline QString ReadingPack() { return QStringLiteral("正在读取语言包……"); }
inline QString ListingBuild() { return QStringLiteral("正在列出class文件……"); }
// "正在核对第 i / N 个class文件"
inline QString Checking(qsizetype oneBased, qsizetype total) {
  // A caller looping from index 0 passes index + 1: the first of 120 files is Checking(1, 120),
  // and the last reads 120 / 120.
  return QStringLiteral("正在核对第 %1 / %2 个class文件")
      .arg(QString::number(oneBased), QString::number(total));
}
// "正在列出新文本：第 i / N 个class文件"
inline QString ListingNewTexts(qsizetype oneBased, qsizetype total) {
  return QStringLiteral("正在列出新文本：第 %1 / %2 个class文件")
      .arg(QString::number(oneBased), QString::number(total));
}
inline QString Stopped() { return QStringLiteral("已停止"); }
inline QString ReadOnlyEntries() { return QStringLiteral("这些条目只供查看，不能修改或导入"); }
// "语言包已打开，共 N 条"
inline QString PackOpened(qsizetype entries) {
  return QStringLiteral("语言包已打开，共 %1 条").arg(QString::number(entries));
}
// "核对完成：新文本 N 条"
inline QString CheckDone(qsizetype newTexts) {
  return QStringLiteral("核对完成，新文本 %1 条").arg(QString::number(newTexts));
}
// "有 N 行无法识别，已跳过"
inline QString SkippedLines(qsizetype lines) {
  return QStringLiteral("语言包中有 %1 行无法识别，已跳过").arg(QString::number(lines));
}
// "该语言包是 GB18030 编码，保存时会改为 UTF-8": a pack in another encoding than the one saved.
inline QString EncodingChangesOnSave(const QString &encoding) {
  // The encoding is not compared with UTF-8 here, so the caller must call this only for a pack in
  // another encoding.
  return QStringLiteral("该语言包是 %1 编码，保存时会改为 UTF-8").arg(encoding);
}
// "语言包第3、17行有无法按 UTF-8 解码的字节，已显示为“�”，请核对": lines of the pack whose bytes
// the encoding could not decode, up to five of their numbers shown.
inline QString UndecodedLines(const QList<qsizetype> &lines, const QString &encoding) {
  // The replacement character is written as an escape, so a reader of the source can tell it is
  // meant and not the trace of a badly decoded source file. FirstLineNumbers joins the numbers
  // into the single string that fills %1.
  return QStringLiteral("语言包第%1行有无法按 %2 解码的字节，已显示为“\uFFFD”，请核对")
      .arg(text::FirstLineNumbers(lines), encoding);
}
inline QString UnreadableFolders(qsizetype count) {
  // Like BuildWarnings below, this gives only a count and tells the user to hover, so whoever
  // shows it must also set a tooltip with the details; UnreadableFolder words one folder for it.
  return QStringLiteral("构建中有 %1 个文件夹无法读取，其中的条目可能显示为已失效（悬停查看）")
      .arg(QString::number(count));
}
inline QString UnreadableFolder(const QString &path, const QString &reason) {
  return QStringLiteral("无法读取文件夹“%1”：%2").arg(path, reason);
}

// "构建中有 N 处与jar的记录不符（悬停查看）": a class entry given twice, a link skipped
inline QString BuildWarnings(qsizetype count) {
  return QStringLiteral("构建中有 %1 处与jar的记录不符（悬停查看）").arg(QString::number(count));
}

// One of those, for the tooltip.
inline QString BuildWarningText(const BuildWarning &warning) {
  // The places stand in reverse order in the text: %1 is the entry and %2 the jar. Entry
  // "a/B.class" in "lib.jar" gives "“lib.jar”中的“a/B.class”是符号链接，已跳过".
  if (warning.kind == BuildWarning::Kind::Link)
    return QStringLiteral("“%2”中的“%1”是符号链接，已跳过").arg(warning.entry, warning.jar);
  // Every kind other than Link ends up here, so a new kind of warning needs its own branch above
  // or it would be described as a duplicate entry.
  return QStringLiteral("“%2”中有多个“%1”，读取的是最后一个").arg(warning.entry, warning.jar);
}

inline QString OpenPackTitle() { return QStringLiteral("打开语言包"); }
inline QString OpenFolderTitle() { return QStringLiteral("选择构建文件夹"); }
inline QString OpenJarTitle() { return QStringLiteral("选择构建 jar"); }
inline QString SavePackTitle() { return QStringLiteral("保存语言包"); }
inline QString ImportTitle() { return QStringLiteral("导入译文"); }
inline QString ExportTitle() { return QStringLiteral("导出"); }
inline QString ExchangeFilter() {
  // Qt's file dialogs split this string at ";;" into separate filters and read the patterns in the
  // parentheses, parted by spaces. A translated caption must leave both intact.
  return QStringLiteral("ParaTranz (*.json);;CSV (*.csv);;XLIFF (*.xlf *.xliff);;PO (*.po)");
}
// "已导入 N 条译文，M 条未翻译的没有导入"
inline QString Imported(qsizetype entries, qsizetype untranslated) {
  return QStringLiteral("已导入 %1 条译文，%2 条未翻译的没有导入")
      .arg(QString::number(entries), QString::number(untranslated));
}
// "已导出到 path"
inline QString Exported(const QString &path) { return QStringLiteral("已导出到 ") + path; }
inline QString PackFilter() { return QStringLiteral("语言包 (*.ini);;所有文件 (*)"); }
inline QString JarFilter() { return QStringLiteral("jar 文件 (*.jar *.zip)"); }

inline QString UnsavedQuestion() { return QStringLiteral("有未保存的修改，要先保存吗？"); }
inline QString NothingToSave() { return QStringLiteral("没有可保存的译文"); }
inline QString NotABuild() { return QStringLiteral("这里没有class文件，请换一个构建"); }
inline QString NoNearText() { return QStringLiteral("该条目没有可改用的新原文"); }
inline QString NearTextHasEntry() {
  return QStringLiteral("新原文在该区段已有条目（已在新文本中翻译）：请直接修改那一条");
}
// "已保存到 path"
inline QString Saved(const QString &path) { return QStringLiteral("已保存到 ") + path; }
// Why a pack leaves an entry out, in the words of this window's columns.
inline QString LeftOutReasonText(LeftOutReason reason) {
  // There is no default case, so a compiler that checks switches over enums can point out a reason
  // added later without a text.
  switch (reason) {
  case LeftOutReason::SectionHasLineBreak:
    return QStringLiteral("区段含有换行符");
  case LeftOutReason::KeyHasLineBreak:
    return QStringLiteral("原文含有换行符");
  case LeftOutReason::ValueHasLineBreak:
    return QStringLiteral("译文含有换行符");
  // At the start of an INI line, "[" opens a section header and ";" a comment, so such an original
  // could not be read back as a key.
  case LeftOutReason::KeyStartsWithBracketOrSemicolon:
    return QStringLiteral("原文以“[”或“;”开头");
  case LeftOutReason::KeyStartsWithByteOrderMark:
    return QStringLiteral("原文以字节顺序标记（U+FEFF）开头");
  // This case leaves the switch for the return below it, which also gives the function a result
  // for a value outside the enumerators. An original "a=b" translated as "c" would make the line
  // "a=b=c", where the end of the key is no longer clear.
  case LeftOutReason::KeyHoldsEquals:
    break;
  }
  return QStringLiteral("原文含有“=”");
}

// LeftOutOfPack followed by the first originals left out, "等" after them when there are more:
// "有N条文本…未写入语言包：“A”、“B”等".
inline QString LeftOutNamed(qsizetype count, const QStringList &firstOriginals) {
  // `count` is the total left out, while `firstOriginals` may hold just the first few. With count
  // 5 and originals A and B the text ends in "“A”、“B”等"; with count 2 the 等 is dropped. The caller
  // should pass at least one original, or nothing is named after the colon.
  QStringList quoted;
  for (const QString &original : firstOriginals)
    quoted.append(QStringLiteral("“") + original + QStringLiteral("”"));
  return text::LeftOutOfPack(count) + QStringLiteral("：") + quoted.join(QStringLiteral("、")) +
         (count > firstOriginals.size() ? QStringLiteral("等") : QString());
}

// "N 条已失效、M 条未翻译的条目没有写入"
inline QString NotCarried(qsizetype gone, qsizetype untranslated) {
  // Zero counts are printed too, as in "0 条已失效、4 条未翻译的条目没有写入", so the caller decides whether there
  // is anything to report.
  return QStringLiteral("%1 条已失效、%2 条未翻译的条目没有写入")
      .arg(QString::number(gone), QString::number(untranslated));
}

} // namespace brenvik::packtext
