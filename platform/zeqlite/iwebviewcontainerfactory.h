#pragma once

class KxWebViewContainer;

// Makes the web-view container of a popup that a page opens.
class IWebViewContainerFactory
{
public:
    virtual ~IWebViewContainerFactory() = default;
    virtual KxWebViewContainer *createWebViewContainer() = 0;
};
