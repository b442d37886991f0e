// The product's fixed texts as the front ends word them: notices, status texts, captions and
// prompts, in one place. The core reports data; only the window programs and the command line
// include this.
#pragma once

#include "checks/translation_checks.h"
#include "folders/slots.h"
#include "langpack/langpack.h"
#include "modbuild/build.h"

#include <QList>
#include <QString>
#include <QStringList>

// Placeholders are filled in one pass (multi-argument arg), so a name holding "%2" stays as it is.

namespace brenvik::text {

inline const QString NoticeCaption() { return QStringLiteral("lodestrum提醒"); }
inline const QString FirstFolderPrompt() { return QStringLiteral("请打开第一个MOD文件夹"); }
inline const QString SecondFolderPrompt() { return QStringLiteral("请打开第二个MOD文件夹"); }
inline const QString FirstFolderDialogTitle() { return QStringLiteral("请选择第一个Mod文件夹"); }
inline const QString SecondFolderDialogTitle() { return QStringLiteral("请选择第二个Mod文件夹"); }

inline const QString NoClassFiles() {
  return QStringLiteral("该文件夹内未找到class文件，请检查后再打开！");
}
inline const QString OpenBothFolders() { return QStringLiteral("请先打开两个需要比对的文件夹！"); }
inline const QString SameFolderTwice() { return QStringLiteral("请不要打开同一个文件夹！"); }
inline const QString CountsDiffer() {
  return QStringLiteral("class文件数量不同，请确认打开的MOD是否为同一个版本！");
}
inline const QString CompareFirst() { return QStringLiteral("请先比对class后再进行提取！"); }
inline const QString AdjustingTexts() { return QStringLiteral("正在调整文本位置……"); }
inline const QString ExtractionDone() { return QStringLiteral("语言文本已经提取完毕！"); }
inline const QString NothingToSave() { return QStringLiteral("没有内容，请不要点击保存噢！"); }
inline const QString OverwriteQuestion() { return QStringLiteral("该文件已存在，是否覆盖？"); }
inline const QString SaveDeclined() { return QStringLiteral("保存语言包失败"); }
inline const QString SaveSucceeded() { return QStringLiteral("语言包保存成功"); }
inline const QString PackFilter() { return QStringLiteral("语言包文件(*.ini)|*.ini"); }
inline const QString PackDefaultExt() { return QStringLiteral("ini"); }

// The notice of a refusal.
inline QString Refusal(SlotRefusal refusal) {
  switch (refusal) {
  case SlotRefusal::NoClassFiles:
    return NoClassFiles();
  case SlotRefusal::OpenBothFolders:
    return OpenBothFolders();
  case SlotRefusal::SameFolderTwice:
    return SameFolderTwice();
  case SlotRefusal::CountsDiffer:
    break;
  }
  return CountsDiffer();
}

// "打开【name】文件夹成功，共有【N】个class文件"
inline QString FolderOpened(const QString &folderName, qsizetype count) {
  return QStringLiteral("打开【%1】文件夹成功，共有【%2】个class文件")
      .arg(folderName, QString::number(count));
}
// FolderOpened of the build a slot has just opened.
inline QString FolderOpened(const FolderSlot &slot) {
  return FolderOpened(FolderName(DisplayPath(slot.build->path())), slot.build->size());
}
// "正在比对第 i / N 个文件【name】"
inline QString Comparing(qsizetype oneBased, qsizetype total, const QString &fileName) {
  return QStringLiteral("正在比对第 %1 / %2 个文件【%3】")
      .arg(QString::number(oneBased), QString::number(total), fileName);
}
// "比对完成，共发现N个更改过的class文件！"
inline QString ComparisonDone(qsizetype changed) {
  return QStringLiteral("比对完成，共发现%1个更改过的class文件！").arg(QString::number(changed));
}
// "正在提取【 name】"
inline QString Extracting(const QString &classFileName) {
  return QStringLiteral("正在提取【 ") + classFileName + QStringLiteral("】");
}

} // namespace brenvik::text

namespace brenvik::text {

// What a build read otherwise than a jar says, as the command line tells it.
inline QString BuildWarningText(const BuildWarning &warning) {
  if (warning.kind == BuildWarning::Kind::Link)
    return QStringLiteral("\"%1\" in \"%2\" is a symbolic link and is skipped")
        .arg(warning.entry, warning.jar);
  return QStringLiteral("\"%1\" is in \"%2\" more than once; the last copy is read")
      .arg(warning.entry, warning.jar);
}

// "有N条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包": the rows a saved pack had
// to leave out.
inline QString LeftOutOfPack(qsizetype count) {
  return QStringLiteral("有%1条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包")
      .arg(QString::number(count));
}

// Why a row stays out of a language pack.
inline const QString ClassNameHasLineBreak() { return QStringLiteral("所在class含有换行符"); }
inline const QString TextOneHasLineBreak() { return QStringLiteral("文本一含有换行符"); }
inline const QString TextTwoHasLineBreak() { return QStringLiteral("文本二含有换行符"); }
inline const QString TextOneHoldsEquals() { return QStringLiteral("文本一含有“=”"); }
// "文本一以“[”开头"
inline QString TextOneStartsWith(QChar first) {
  return QStringLiteral("文本一以“") + first + QStringLiteral("”开头");
}

inline const QString TextOneStartsWithByteOrderMark() {
  return QStringLiteral("文本一以字节顺序标记（U+FEFF）开头");
}

// Why the entry of `key` stays out of a language pack, as PackLeftOutReason found (the text table
// shows the key as 文本一).
inline QString LeftOutReasonText(LeftOutReason reason, QStringView key) {
  switch (reason) {
  case LeftOutReason::SectionHasLineBreak:
    return ClassNameHasLineBreak();
  case LeftOutReason::KeyHasLineBreak:
    return TextOneHasLineBreak();
  case LeftOutReason::ValueHasLineBreak:
    return TextTwoHasLineBreak();
  case LeftOutReason::KeyStartsWithBracketOrSemicolon:
    return TextOneStartsWith(key.front());
  case LeftOutReason::KeyStartsWithByteOrderMark:
    return TextOneStartsWithByteOrderMark();
  case LeftOutReason::KeyHoldsEquals:
    break;
  }
  return TextOneHoldsEquals();
}

// The status after a save: "语言包保存成功", "保存语言包失败" when it was declined, or the notice
// that there is nothing to save.
inline QString SaveStatus(const SaveResult &saved) {
  switch (saved.outcome) {
  case SaveOutcome::Saved:
    return SaveSucceeded();
  case SaveOutcome::Empty:
    return NothingToSave();
  case SaveOutcome::Declined:
    break;
  }
  return SaveDeclined();
}

// "不会写入语言包：why", the note on a row that a pack leaves out.
inline QString NotInPack(const QString &why) { return QStringLiteral("不会写入语言包：") + why; }

// LeftOutOfPack followed by the numbers (序号) of the first rows left out, "等" after them when
// there are more, and where to find them all.
inline QString LeftOutOfPackRows(qsizetype count, const QStringList &firstNumbers) {
  QString numbers = firstNumbers.join(QStringLiteral("、"));
  if (count > firstNumbers.size())
    numbers += QStringLiteral("等");
  return LeftOutOfPack(count) + QStringLiteral("（序号 %1），已在文本表中划去").arg(numbers);
}

} // namespace brenvik::text

namespace brenvik::text {

// "已导出N条文本（其中M条未翻译）": an export written.
inline QString Exported(qsizetype count, qsizetype untranslated) {
  return untranslated == 0 ? QStringLiteral("已导出%1条文本").arg(QString::number(count))
                           : QStringLiteral("已导出%1条文本（其中%2条未翻译）")
                                 .arg(QString::number(count), QString::number(untranslated));
}

// "a、b、c、d、e等": up to five line numbers, "等" after them when there are more.
inline QString FirstLineNumbers(const QList<qsizetype> &lines) {
  QStringList shown;
  for (qsizetype i = 0; i < lines.size() && i < 5; ++i)
    shown.append(QString::number(lines[i]));
  return shown.join(u'、') + (lines.size() > 5 ? QStringLiteral("等") : QString());
}

// "语言包中有N行不是条目，<outcome>（第a、b行）": pack lines that no entry came from (lines
// without "=", entries above the first section header).
inline QString PackLinesNotEntries(const QList<qsizetype> &lines, const QString &outcome) {
  return QStringLiteral("语言包中有%1行不是条目，%2（第%3行）")
      .arg(QString::number(lines.size()), outcome, FirstLineNumbers(lines));
}
inline QString PackLinesNotExported(const QList<qsizetype> &lines) {
  return PackLinesNotEntries(lines, QStringLiteral("未导出"));
}
inline QString PackLinesNotChecked(const QList<qsizetype> &lines) {
  return PackLinesNotEntries(lines, QStringLiteral("未检查"));
}

// "有N条文本未翻译，未写入语言包": imported entries without a translation.
inline QString UntranslatedLeftOut(qsizetype count) {
  return QStringLiteral("有%1条文本未翻译，未写入语言包").arg(QString::number(count));
}

// "检查了N条译文，其中M条有问题" or "检查了N条译文，没有发现问题": the close of a lint.
inline QString LintSummary(qsizetype checked, qsizetype withProblems) {
  if (withProblems == 0)
    return QStringLiteral("检查了%1条译文，没有发现问题").arg(QString::number(checked));
  return QStringLiteral("检查了%1条译文，其中%2条有问题")
      .arg(QString::number(checked), QString::number(withProblems));
}

// A short explanation of a translation's problem, for a tooltip or a report.
inline QString ProblemExplanation(TranslationProblem problem) {
  switch (problem) {
  case TranslationProblem::Format:
    return QStringLiteral("格式符（如 %s、%d）与原文不符：游戏格式化这段文本时会崩溃或丢掉参数");
  case TranslationProblem::MessageFormat:
    return QStringLiteral("{0} 这类参数与原文不同，或被单引号括住而失效");
  case TranslationProblem::Colour:
    return QStringLiteral("§ 颜色或样式代码与原文不同");
  case TranslationProblem::Newline:
    return QStringLiteral("换行的数目与原文不同");
  case TranslationProblem::Blank:
    return QStringLiteral("开头或结尾的空白与原文不同");
  case TranslationProblem::Recipe:
    return QStringLiteral("拼接参数标记（U+0001）的数目与原文不同：这段文本必定显示错乱");
  }
  return {};
}

} // namespace brenvik::text
