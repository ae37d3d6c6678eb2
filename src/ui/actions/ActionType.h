#pragma once

// The kinds of action the actions panel offers.
enum class ActionType {
    orderAsc,
    orderDesc,
    deleteConfirmation,
    allowDuplicates,
    appendMode,
    settings,
    deleteItems,
    deleteAll,
    sequentialPasteNewline,
};
