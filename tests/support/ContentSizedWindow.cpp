/*
 * Keeps the window as large as its content: resized passes a fitting size on to DocumentWindow and
 * answers any other size by queuing handleAsyncUpdate, which sets the window back to the content's
 * size plus the border the window draws.
 */
#include "ContentSizedWindow.h"

ContentSizedWindow::ContentSizedWindow (const juce::String& title, juce::Component& content, juce::Point<int> topLeft, bool titleBar)
    : juce::DocumentWindow (title, juce::Colours::black, titleBar ? juce::DocumentWindow::closeButton : 0, false)
{
    setUsingNativeTitleBar (titleBar);
    if (! titleBar)
        setTitleBarHeight (0);
    // With resizing to fit switched on, the window takes the content's size here, before
    // addToDesktop puts it on the display.
    setContentNonOwned (&content, true);
    setTopLeftPosition (topLeft);
    addToDesktop();
    setVisible (true);
}

ContentSizedWindow::~ContentSizedWindow()
{
    // No queued resize may run once the content has been cleared.
    cancelPendingUpdate();
    clearContentComponent();
}

bool ContentSizedWindow::FitsContent()
{
    const auto* content = getContentComponent();
    // Without content there is no size to keep, so nothing is resized.
    if (content == nullptr)
        return true;
    const auto border = getContentComponentBorder();
    return getWidth() == content->getWidth() + border.getLeftAndRight()
           && getHeight() == content->getHeight() + border.getTopAndBottom();
}

void ContentSizedWindow::resized()
{
    if (FitsContent())
        juce::DocumentWindow::resized();
    else
        triggerAsyncUpdate(); // not from inside the peer's own resize
}

void ContentSizedWindow::handleAsyncUpdate()
{
    if (auto* content = getContentComponent(); content != nullptr && ! FitsContent())
    {
        const auto border = getContentComponentBorder();
        setSize (content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom());
    }
}
