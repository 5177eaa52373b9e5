#pragma once

#include <QString>

// A byte count as the picture information shows it: "1024 B", "1.00 KB", "3.50 MB".
QString sizeText(qint64 bytes);
