#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// The controls under root that a screen reader would announce without a name: buttons, text
// fields, everything that takes Tab focus, and whatever `isControl` also counts as one.
// Each is listed by class and object name.
QStringList unnamedControls(const QWidget &root, const std::function<bool(const QWidget *)> &isControl = {});
