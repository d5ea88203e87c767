#include "handlers/spreadsheet_handler.hpp"
