#pragma once
// A workbook's sheets built while its tables are read: every table's rows are converted into its
// sheet in batches as the decoder hands them on, and freed once converted, so that decoded rows
// and sheets never peak together, whichever sheet is large. On a machine of more than one core
// the batches are converted on a thread of their own while the decoder reads on.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "cells/table_rows.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "pkg_spreadsheet/text_arena.hpp"
#include "sheet/cell_converter.hpp"
#include "util/job_thread.hpp"
#include "workbook/workbook_tables.hpp"

namespace spreadsheet {

class SheetsWhileRead {
public:
    // With `showDecodedTextsWhereTheyLie`, long texts that conversion leaves as they are stay in
    // the decoder's text bytes, which the sheets then keep.
    explicit SheetsWhileRead(bool showDecodedTextsWhereTheyLie, const Limits& limits = {});
    // Stops the converting thread, if there is one.
    ~SheetsWhileRead();
    SheetsWhileRead(const SheetsWhileRead&) = delete;
    SheetsWhileRead& operator=(const SheetsWhileRead&) = delete;

    // What the decoder hands its rows to.
    TableRows& rows() { return _tables; }

    // Once the decoder is done: each sheet
    // in the workbook's order, freed as soon as `store` has it. An error met while converting a
    // sheet (passing the converted-text budget among them) is thrown where that sheet's turn comes.
    void handSheets(const std::function<void(const std::string& name, Sheet sheet)>& store);

private:
    class ConvertingTable;
    struct RowBatch;

    // Runs `convert` after everything handed before: on the thread when there is one, which is
    // started for a full batch of rows; `batch` is freed on this thread once converted.
    void _hand(std::function<void()> convert, std::unique_ptr<RowBatch> batch);

    CellConverter _converter;
    WorkbookTables _tables;  // keeps the decoder's texts until the thread has stopped
    // Batches handed to the thread, freed here once converted: freeing them where they were
    // allocated keeps the two threads from contending for the allocator.
    std::deque<std::unique_ptr<RowBatch>> _handed;
    bool _oneThread = false;  // no second thread: none pays, or none could be started
    std::unique_ptr<JobThread> _thread;  // last: stopped before what it converts into goes
};

}  // namespace spreadsheet
