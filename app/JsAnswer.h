#pragma once

#include <QJSValue>

#include <memory>

// A page's callback kept for an answer that comes later. The script value is held once and
// shared, never copied: a copy made after the page's engine went would crash, while the
// value itself turns undefined then and is simply not called.
class JsAnswer
{
public:
    JsAnswer() = default;
    explicit JsAnswer(const QJSValue &callback);

    bool isCallable() const;
    void call(const QJSValueList &args = QJSValueList()) const;

private:
    std::shared_ptr<QJSValue> m_callback;
};
