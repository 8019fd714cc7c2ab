#pragma once
// Enumeration properties written by name or number (setProperty, the
// component list's broadcast): Qt narrows a number to the enumeration's
// size before the setter sees it, so 256 + k would arrive as k and INT_MIN
// as the first member. GuardEnumProperties puts a check of the whole value
// in front, once per enumeration: a value the enumeration does not name
// arrives as the all-ones value of its size, which it never names and
// every setter refuses as it refuses -1 or 99.

#include <QMetaObject>

namespace velt {

// Guards every enumeration (not set) property of the class and its bases.
// Called by the constructors of the classes that publish one.
void GuardEnumProperties(const QMetaObject& mo);

}  // namespace velt
