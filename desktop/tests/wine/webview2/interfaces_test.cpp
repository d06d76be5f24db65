// Every interface id we declare and the slot of every method we call (or that the runtime calls
// on our objects), against values written down from the WebView2 reference. A slot is counted
// from the start of the interface's table: QueryInterface, AddRef and Release take 0 to 2.
#include "skiff/win32/webview2/interfaces.hpp"
#include "skiff/win32/webview2/browser_exit.hpp"
#include "skiff/win32/webview2/memory_target.hpp"
#include "skiff/win32/webview2/page_event_interfaces.hpp"
#include "skiff/win32/webview2/request_filters.hpp"
#include "skiff/win32/webview2/settings_interfaces.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace skiff::win32::webview2 {
namespace {

// A pointer to a virtual member function holds 1 + the byte offset of its table entry.
template <class Method>
std::size_t slot_of(Method method) {
  static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &method, sizeof words);
  return (words[0] - 1) / sizeof(void*);
}

std::string text_of(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

struct IdCase {
  const char* interface_name;
  GUID declared;
  const char* documented;
};

const IdCase kIds[] = {
    {"ICoreWebView2", ICoreWebView2::iid, "76eceacb-0462-4d94-ac83-423a6793775e"},
    {"ICoreWebView2_19", kMemoryTargetInterface, "6921f954-79b0-437f-a997-c85811897c68"},
    {"ICoreWebView2_22", kRequestSourceKindsInterface, "db75dfc7-a857-4632-a398-6969dde26c0a"},
    {"ICoreWebView2Environment5", kBrowserExitInterface, "319e423d-e0d7-4b8d-9254-ae9475de9b17"},
    {"ICoreWebView2BrowserProcessExitedEventHandler",
     ICoreWebView2BrowserProcessExitedEventHandler::iid, "fa504257-a216-4911-a860-fe8825712861"},
    {"ICoreWebView2Controller", ICoreWebView2Controller::iid,
     "4d00c0d1-9434-4eb6-8078-8697a560334f"},
    {"ICoreWebView2Controller4", ICoreWebView2Controller4::iid,
     "97d418d5-a426-4e49-a151-e1a10f327d9e"},
    {"ICoreWebView2Environment", ICoreWebView2Environment::iid,
     "b96d755e-0319-4e92-a296-23436f46a1fc"},
    {"ICoreWebView2EnvironmentOptions", ICoreWebView2EnvironmentOptions::iid,
     "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
    {"ICoreWebView2EnvironmentOptions4", ICoreWebView2EnvironmentOptions4::iid,
     "ac52d13f-0d38-475a-9dca-876580d6793e"},
    {"ICoreWebView2CustomSchemeRegistration", ICoreWebView2CustomSchemeRegistration::iid,
     "d60ac92c-37a6-4b26-a39e-95cfe59047bb"},
    {"ICoreWebView2Settings", ICoreWebView2Settings::iid, "e562e4f0-d7fa-43ac-8d71-c05150499f00"},
    {"ICoreWebView2Settings3", ICoreWebView2Settings3::iid, "fdb5ab74-af33-4854-84f0-0a631deb5eba"},
    {"ICoreWebView2Settings5", ICoreWebView2Settings5::iid, "183e7052-1d03-43a0-ab99-98e043b66b39"},
    {"ICoreWebView2Settings6", ICoreWebView2Settings6::iid, "11cb3acd-9bc8-43b8-83bf-f40753714f87"},
    {"ICoreWebView2Settings9", ICoreWebView2Settings9::iid, "0528a73b-e92d-49f4-927a-e547dddaa37d"},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::iid,
     "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
     ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::iid,
     "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
     ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::iid,
     "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
    {"ICoreWebView2ExecuteScriptCompletedHandler", ICoreWebView2ExecuteScriptCompletedHandler::iid,
     "49511172-cc67-4bca-9923-137112f4c4cc"},
    {"ICoreWebView2NavigationStartingEventHandler",
     ICoreWebView2NavigationStartingEventHandler::iid, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
    {"ICoreWebView2WebMessageReceivedEventHandler",
     ICoreWebView2WebMessageReceivedEventHandler::iid, "57213f19-00e6-49fa-8e07-898ea01ecbd2"},
    {"ICoreWebView2NewWindowRequestedEventHandler",
     ICoreWebView2NewWindowRequestedEventHandler::iid, "d4c185fe-c81c-4989-97af-2d3fa7ab5651"},
    {"ICoreWebView2WindowCloseRequestedEventHandler",
     ICoreWebView2WindowCloseRequestedEventHandler::iid, "5c19e9e0-092f-486b-affa-ca8231913039"},
    {"ICoreWebView2ContentLoadingEventHandler", ICoreWebView2ContentLoadingEventHandler::iid,
     "364471e7-f2be-4910-bdba-d72077d51c4b"},
    {"ICoreWebView2WebResourceRequestedEventHandler",
     ICoreWebView2WebResourceRequestedEventHandler::iid, "ab00b74c-15f1-4646-80e8-e76341d25d71"},
    // The page events of the diagnostics log and the connection recovery.
    {"ICoreWebView2NavigationCompletedEventHandler",
     ICoreWebView2NavigationCompletedEventHandler::iid, "d33a35bf-1c49-4f98-93ab-006e0533fe1c"},
    {"ICoreWebView2NavigationCompletedEventArgs", ICoreWebView2NavigationCompletedEventArgs::iid,
     "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1"},
    {"ICoreWebView2ProcessFailedEventHandler", ICoreWebView2ProcessFailedEventHandler::iid,
     "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
    {"ICoreWebView2ProcessFailedEventArgs", ICoreWebView2ProcessFailedEventArgs::iid,
     "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
    {"ICoreWebView2ContentLoadingEventArgs", ICoreWebView2ContentLoadingEventArgs::iid,
     "0c8a1275-9b6b-4901-87ad-70df25bafa6e"},
    // Closing through the DevTools protocol.
    {"ICoreWebView2CallDevToolsProtocolMethodCompletedHandler",
     ICoreWebView2CallDevToolsProtocolMethodCompletedHandler::iid,
     "5c4889f0-5ef6-4c5a-952c-d8f1b92d0574"},
    {"ICoreWebView2DevToolsProtocolEventReceivedEventHandler",
     ICoreWebView2DevToolsProtocolEventReceivedEventHandler::iid,
     "e2fda4be-5456-406c-a261-3d452138362c"},
};

TEST(WebView2Interfaces, IdsAreTheDocumentedOnes) {
  for (const IdCase& c : kIds) {
    EXPECT_EQ(text_of(c.declared), c.documented) << c.interface_name;
  }
}

struct SlotCase {
  const char* method;
  std::size_t declared;
  std::size_t documented;
};

#define SLOT(Interface, Method, documented) \
  { #Interface "::" #Method, slot_of(&Interface::Method), documented }

const SlotCase kSlots[] = {
    SLOT(ICoreWebView2, AddRef, 1),
    SLOT(ICoreWebView2, Release, 2),
    // The web view.
    SLOT(ICoreWebView2, get_Settings, 3),
    SLOT(ICoreWebView2, Navigate, 5),
    SLOT(ICoreWebView2, add_NavigationStarting, 7),
    SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
    SLOT(ICoreWebView2, ExecuteScript, 29),
    SLOT(ICoreWebView2, add_WebMessageReceived, 34),
    SLOT(ICoreWebView2, add_NewWindowRequested, 44),
    SLOT(ICoreWebView2, add_WebResourceRequested, 55),
    SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57),
    SLOT(ICoreWebView2, add_WindowCloseRequested, 59),
    // The controller.
    SLOT(ICoreWebView2Controller, put_Bounds, 6),
    SLOT(ICoreWebView2Controller, Close, 24),
    SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
    SLOT(ICoreWebView2Controller4, put_AllowExternalDrop, 37),
    // The environment.
    SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
    SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4),
    // Settings.
    SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4),
    SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10),
    SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
    SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14),
    SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18),
    SLOT(ICoreWebView2Settings3, put_UserAgent, 22),
    SLOT(ICoreWebView2Settings5, put_IsPinchZoomEnabled, 30),
    SLOT(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32),
    SLOT(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38),
    // Event arguments and what hangs off them.
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 6),
    SLOT(ICoreWebView2WebResourceRequest, get_Uri, 3),
    SLOT(ICoreWebView2WebResourceRequest, get_Method, 5),
    SLOT(ICoreWebView2WebResourceRequest, get_Content, 7),
    SLOT(ICoreWebView2WebResourceRequest, get_Headers, 9),
    SLOT(ICoreWebView2HttpRequestHeaders, GetIterator, 8),
    SLOT(ICoreWebView2HttpHeadersCollectionIterator, GetCurrentHeader, 3),
    SLOT(ICoreWebView2HttpHeadersCollectionIterator, get_HasCurrentHeader, 4),
    SLOT(ICoreWebView2HttpHeadersCollectionIterator, MoveNext, 5),
    SLOT(ICoreWebView2Deferral, Complete, 3),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3),
    SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
    // Our handlers: the runtime calls Invoke.
    SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3),
    SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2WindowCloseRequestedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2ContentLoadingEventHandler, Invoke, 3),
    SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3),
    // Our options: the runtime calls every method.
    SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3),
    SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4),
    SLOT(ICoreWebView2EnvironmentOptions, get_Language, 5),
    SLOT(ICoreWebView2EnvironmentOptions, put_Language, 6),
    SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7),
    SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 8),
    SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 9),
    SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),
    SLOT(ICoreWebView2EnvironmentOptions4, GetCustomSchemeRegistrations, 3),
    SLOT(ICoreWebView2EnvironmentOptions4, SetCustomSchemeRegistrations, 4),
    SLOT(ICoreWebView2CustomSchemeRegistration, get_SchemeName, 3),
    SLOT(ICoreWebView2CustomSchemeRegistration, get_TreatAsSecure, 4),
    SLOT(ICoreWebView2CustomSchemeRegistration, put_TreatAsSecure, 5),
    SLOT(ICoreWebView2CustomSchemeRegistration, GetAllowedOrigins, 6),
    SLOT(ICoreWebView2CustomSchemeRegistration, SetAllowedOrigins, 7),
    SLOT(ICoreWebView2CustomSchemeRegistration, get_HasAuthorityComponent, 8),
    SLOT(ICoreWebView2CustomSchemeRegistration, put_HasAuthorityComponent, 9),
    // The page events of the diagnostics log and the connection recovery.
    SLOT(ICoreWebView2, get_Source, 4),
    SLOT(ICoreWebView2, add_NavigationCompleted, 15),
    SLOT(ICoreWebView2, add_ProcessFailed, 25),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5),
    SLOT(ICoreWebView2ContentLoadingEventArgs, get_IsErrorPage, 3),
    SLOT(ICoreWebView2ContentLoadingEventArgs, get_NavigationId, 4),
    SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3),
    SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2ProcessFailedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2BrowserProcessExitedEventHandler, Invoke, 3),
    // Closing through the DevTools protocol.
    SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 36),
    SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver, 42),
    SLOT(ICoreWebView2DevToolsProtocolEventReceiver, add_DevToolsProtocolEventReceived, 3),
    SLOT(ICoreWebView2DevToolsProtocolEventReceivedEventArgs, get_ParameterObjectAsJson, 3),
    SLOT(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2DevToolsProtocolEventReceivedEventHandler, Invoke, 3),
    // Reached by their slots through the later web view interfaces.
    {"ICoreWebView2_19::put_MemoryUsageTargetLevel", kPutMemoryTargetSlot, 120},
    {"ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds",
     kAddFilterWithSourceKindsSlot, 123},
};

#undef SLOT

TEST(WebView2Interfaces, MethodsSitInTheirDocumentedSlots) {
  for (const SlotCase& c : kSlots) {
    EXPECT_EQ(c.declared, c.documented) << c.method;
  }
  // Reached by its slot, not declared.
  EXPECT_EQ(kAddBrowserProcessExitedSlot, 12u)
      << "ICoreWebView2Environment5::add_BrowserProcessExited";
}

TEST(WebView2Interfaces, RequestSourceKindsAreTheDocumentedValues) {
  EXPECT_EQ(kRequestSourceDocument, 1u);
  EXPECT_EQ(kRequestSourceSharedWorker, 2u);
  EXPECT_EQ(kRequestSourceServiceWorker, 4u);
  EXPECT_EQ(kRequestSourceAll, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace skiff::win32::webview2
