#pragma once

#include "StepTimeout.h"

#include <QtTest/qtestcase.h>

// A check that waits for the running application waits as long as any step of it may take:
// Qt's five seconds are one busy moment of a shared machine. A check that holds returns as
// soon as it holds; a limit of its own (the _WITH_TIMEOUT forms) stays as written.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestHelpers::StepTimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestHelpers::StepTimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestHelpers::StepTimeoutMs)
