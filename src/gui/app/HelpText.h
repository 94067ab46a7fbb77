#pragma once
#include <QString>

QString helpText();
