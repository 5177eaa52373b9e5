/*
 * Copies of an answer share one script value; a default-constructed answer holds none, and calling
 * it does nothing.
 */
#include "JsAnswer.h"

JsAnswer::JsAnswer(const QJSValue &callback)
    : m_callback(std::make_shared<QJSValue>(callback))
{
}

bool JsAnswer::isCallable() const
{
    return m_callback && m_callback->isCallable();
}

void JsAnswer::call(const QJSValueList &args) const
{
    if (isCallable())
        m_callback->call(args);
}
