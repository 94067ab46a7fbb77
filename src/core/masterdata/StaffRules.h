#pragma once
#include <QString>

// What is wrong with a person's typed values, in the words the editor shows under its failure message;
// empty when they can be stored.
namespace StaffRules {
QString inputProblem(const QString& name, const QString& coefficient, const QString& allowance);
// A failed database write for the editor: a plain Chinese line first, the technical text below it.
QString storeProblem(const QString& databaseError);
} // namespace StaffRules
