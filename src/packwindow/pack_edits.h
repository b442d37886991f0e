// The undoable edits of the pack window's tables: each a command on the window's undo stack.
#pragma once

#include "packwindow/pack_tables.h"
#include "packwindow/pack_texts.h"

#include <QUndoCommand>

namespace brenvik::edits {

// A translation edited, or confirmed as it is (`after` the same): either settles its review.
class EntryTranslationCommand final : public QUndoCommand {
public:
  EntryTranslationCommand(EntriesModel *model, int row, QString after)
      : model_(model), row_(row), before_(model->rows()[row].translation), after_(std::move(after)),
        reviewBefore_(model->rows()[row].review) {
    setText(before_ == after_ ? packtext::ConfirmAction() : packtext::TranslationColumn());
  }
  void redo() override { model_->setTranslation(row_, after_, false); }
  void undo() override { model_->setTranslation(row_, before_, reviewBefore_); }

private:
  EntriesModel *model_;
  int row_;
  QString before_, after_;
  bool reviewBefore_;
};

// Entries appended at once, some of them translations of worklist rows.
class AddEntriesCommand final : public QUndoCommand {
public:
  AddEntriesCommand(EntriesModel *entries, WorklistModel *work, QList<EntryRow> added,
                    QList<int> workRows)
      : entries_(entries), work_(work), added_(std::move(added)), workRows_(std::move(workRows)) {
    setText(packtext::ImportAction());
  }
  void redo() override {
    const int first = int(entries_->rows().size());
    entries_->append(added_);
    for (int i = 0; i < workRows_.size(); ++i)
      if (workRows_[i] >= 0)
        work_->link(workRows_[i], first + i);
  }
  // Commands are undone newest first, so the entries this one added are still the last.
  void undo() override {
    for (int row : workRows_)
      if (row >= 0)
        work_->link(row, -1);
    entries_->removeLast(added_.size());
  }

private:
  EntriesModel *entries_;
  WorklistModel *work_;
  QList<EntryRow> added_;
  QList<int> workRows_;
};

class AdoptNearCommand final : public QUndoCommand {
public:
  AdoptNearCommand(EntriesModel *model, int row)
      : model_(model), row_(row), before_(model->rows()[row]) {
    setText(packtext::AdoptNearAction());
  }
  void redo() override {
    EntryRow entry = before_;
    entry.original = entry.near;
    entry.near.clear();
    entry.status = RowStatus::Applies;
    entry.review = !entry.translation.isEmpty(); // made for the old original
    model_->replaceRow(row_, std::move(entry));
  }
  void undo() override { model_->replaceRow(row_, before_); }

private:
  EntriesModel *model_;
  int row_;
  EntryRow before_;
};

// A translation typed into the worklist: the first adds an entry, later ones edit it.
class WorkTranslationCommand final : public QUndoCommand {
public:
  WorkTranslationCommand(EntriesModel *entries, WorklistModel *work, int row, QString after)
      : entries_(entries), work_(work), row_(row), after_(std::move(after)) {
    setText(packtext::TranslationColumn());
  }
  void redo() override {
    const WorkRow &work = work_->rows()[row_];
    if (const int entry = work_->entryOf(row_); entry >= 0) {
      target_ = entry;
      before_ = entries_->rows()[entry].translation;
      reviewBefore_ = entries_->rows()[entry].review;
      entries_->setTranslation(entry, after_, false);
      return;
    }
    added_ = true;
    EntryRow entry;
    entry.section = work.section;
    entry.original = work.text;
    entry.translation = after_;
    entry.status = RowStatus::Applies;
    entry.classes = {work.classFile};
    entries_->append({std::move(entry)});
    work_->link(row_, int(entries_->rows().size() - 1));
  }
  void undo() override {
    if (added_) {
      // Commands are undone newest first, so the entry this one added is still the last.
      work_->link(row_, -1);
      entries_->removeLast(1);
      added_ = false;
      return;
    }
    entries_->setTranslation(target_, before_, reviewBefore_);
  }

private:
  EntriesModel *entries_;
  WorklistModel *work_;
  int row_;
  int target_ = -1;
  QString after_, before_;
  bool reviewBefore_ = false;
  bool added_ = false;
};

} // namespace brenvik::edits
