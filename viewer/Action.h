/*
 * Wraps a member function call, with at most one stored argument, behind execute(), so a caller
 * needs only an Action pointer. The target is held as a plain pointer and not owned, so it must
 * outlive the action.
 */
#pragma once

#include <QString>

// A named command of the viewer: the shortcut file binds key texts to these by id.
class Action
{
public:
    virtual ~Action() = default;
    virtual bool execute() = 0;

    QString text;
};

template <class Target, class Result>
class ActionImpl : public Action
{
public:
    using Method = Result (Target::*)();

    ActionImpl(Target *target, Method method, const QString &text)
        : target(target), method(method)
    {
        this->text = text;
    }

    bool execute() override
    {
        if (!target || !method)
            return false;
        (target->*method)();
        // True means only that the method was called: its Result is dropped, so a method that
        // itself returns false still counts as executed.
        return true;
    }

    Target *target = nullptr;
    Method method = nullptr;
};

template <class Target, class Result, class Argument>
class ActionImplWithArgument : public Action
{
public:
    using Method = Result (Target::*)(Argument);

    ActionImplWithArgument(Target *target, Method method, Argument argument, const QString &text)
        : target(target), method(method), argument(argument)
    {
        this->text = text;
    }

    bool execute() override
    {
        if (!target || !method)
            return false;
        (target->*method)(argument);
        return true;
    }

    Target *target = nullptr;
    Method method = nullptr;
    Argument argument;
};
