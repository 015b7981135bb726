// SPDX-License-Identifier: BSL-1.0
#include "JumpToTestServices.h"

#include <velcore/C_ServiceRefFinder.h>

#include <OSP/ServiceRegistry.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

namespace {

using jumpto_test::OtherService;
using jumpto_test::RecordingMenuService;
using Poco::OSP::ServiceRef;
using Poco::OSP::ServiceRegistry;

// Names of their own, so that the jump-to handler's menu service lookup in
// this process never sees them.
const char* const kName = "org.velcore.test.finder";

// Follows the way from a service name to a typed service: C_ServiceRefFinder looks the name up in
// the default registry, and castedInstance then gives the wanted type or throws. The fixture's
// tests share one name in a process-wide registry, so TearDown takes it out after each test and
// the next one starts without it. A separate test fixes the values a new C_Item starts with.
class ServiceAccess : public ::testing::Test
{
protected:
    void TearDown() override { ServiceRegistry::defaultRegistry().unregisterService(kName); }
};

TEST_F(ServiceAccess, FinderReportsAMissingServiceAsNull)
{
    Poco::AutoPtr<ServiceRef> ref;
    // An unknown name is reported by the return value and a null reference, not by an exception.
    EXPECT_FALSE(C_ServiceRefFinder::getServiceRefByName(kName, ref));
    EXPECT_TRUE(ref.isNull());
}

TEST_F(ServiceAccess, FinderGivesTheRegisteredReference)
{
    RecordingMenuService::Ptr service(new RecordingMenuService());
    ServiceRef::Ptr registered = ServiceRegistry::defaultRegistry().registerService(kName, service);

    Poco::AutoPtr<ServiceRef> ref;
    ASSERT_TRUE(C_ServiceRefFinder::getServiceRefByName(kName, ref));
    // The finder hands out the very reference the registry made at registration, and the cast
    // leads back to the same service object.
    EXPECT_EQ(ref.get(), registered.get());
    EXPECT_EQ(ref->castedInstance<MenuService::C_MenuService>().get(), service.get());
}

TEST_F(ServiceAccess, TypedAccessToAServiceOfAnotherTypeThrowsBadCast)
{
    ServiceRegistry::defaultRegistry().registerService(kName, new OtherService());
    Poco::AutoPtr<ServiceRef> ref;
    // The finder does not look at the type, so the lookup succeeds and the mismatch appears only
    // at the cast.
    ASSERT_TRUE(C_ServiceRefFinder::getServiceRefByName(kName, ref));
    try
    {
        ref->castedInstance<MenuService::C_MenuService>();
        FAIL() << "no exception";
    }
    catch (const Poco::BadCastException& e)
    {
        EXPECT_EQ(e.message(), "Cannot cast from jumpto_test::OtherService to MenuService::C_MenuService");
    }
}

TEST_F(ServiceAccess, TypedAccessWithoutAnInstanceThrowsNullPointer)
{
    // The name is registered with a null service. The lookup still succeeds, and a missing
    // instance can be told from a wrong type by the exception.
    ServiceRegistry::defaultRegistry().registerService(kName, Poco::OSP::Service::Ptr());
    Poco::AutoPtr<ServiceRef> ref;
    ASSERT_TRUE(C_ServiceRefFinder::getServiceRefByName(kName, ref));
    EXPECT_THROW(ref->castedInstance<MenuService::C_MenuService>(), Poco::NullPointerException);
}

TEST(MenuItem, StartsWithTheServiceDefaults)
{
    MenuService::C_Item item;
    EXPECT_EQ(item.GetId(), "");
    EXPECT_EQ(item.GetLabel(), "");
    EXPECT_EQ(item.GetFileName(), "");
    EXPECT_EQ(item.GetItemKind(), 0);
    // ProceedWithServiceTest expects these same values in the records the handler passes on.
    EXPECT_EQ(item.GetPosition(), -1);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ(item.GetUserData(), 0u);
}

} // namespace
