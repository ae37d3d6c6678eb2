#include "engine/PasteboardWatcherDelegate.h"

// Defined here so the interface's vtable lives in one object file.
PasteboardWatcherDelegate::~PasteboardWatcherDelegate() = default;
