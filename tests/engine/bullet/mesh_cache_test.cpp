// Mesh shapes kept on disk between runs: a world that reads its mesh from the cache behaves
// exactly as one that built it, and a stale or damaged file is built again and replaced.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/bullet/bullet_mesh_cache.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "tests/engine/temp_folder.h"

namespace {

using namespace engine;

// Rolling hills of many triangles, so contacts meet the inner edges the cache keeps.
std::shared_ptr<const TriangleMesh> Hills(float height) {
    // 25 by 25 corners one metre apart, centred on the origin, make 24 * 24 * 2 = 1152 triangles.
    auto mesh = std::make_shared<TriangleMesh>();
    const int n = 24;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            mesh->vertices.push_back(
                {x - n / 2.0f, height * std::sin(x * 0.7f) * std::cos(z * 0.5f), z - n / 2.0f});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Corners a and b lie in row z, c and d in row z + 1: at x = 0, z = 1 they are 25, 26,
            // 50 and 51. Both triangles wind so that their normals point up, towards the ball.
            uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

// Where a ball dropped on the mesh is after two seconds, and what rays across it hit.
std::vector<float> Ride(std::shared_ptr<const TriangleMesh> mesh, const std::string& cache) {
    World world;
    PhysicsWorld& physics = world.Provide<PhysicsWorld>(CreateBulletPhysics(world, cache));
    world.CreateObject("hills").AddComponent<MeshCollider>().mesh = std::move(mesh);
    GameObject& ball = world.CreateObject("ball");
    ball.transform().SetPosition({-6, 2, -3});
    ball.AddComponent<SphereCollider>().radius = 0.4f;
    Rigidbody& rb = ball.AddComponent<Rigidbody>();
    world.Frame(world.time().fixed_delta);
    rb.SetVelocity({4, 0, 2.5f});
    std::vector<float> out;
    for (int i = 0; i < 100; ++i) world.Frame(world.time().fixed_delta);
    Vec3 p = ball.transform().position();
    out.insert(out.end(), {p.x, p.y, p.z});
    // 18 rays run from x = -11 to about 11.1, all starting over the 24 m wide hills. A miss adds
    // NAN, which is unequal even to itself, so two results can only be equal when each ray hit
    // something.
    for (float x = -11; x < 12; x += 1.3f) {
        RaycastHit hit;
        if (physics.Raycast({x, 5, x * 0.7f}, {0, -1, 0}, 20, hit))
            out.insert(out.end(), {hit.point.y, hit.normal.x, hit.normal.y, hit.normal.z});
        else
            out.push_back(NAN);
    }
    return out;
}

TEST(MeshCache, ACachedMeshRidesAsABuiltOne) {
    test::TempFolder temp;
    const std::string folder = temp.path().string() + "/shapes";
    auto hills = Hills(1.5f);
    // The reference ride. Results are compared float by float with no tolerance, so a shape from
    // the cache must lead to exactly the same numbers.
    const std::vector<float> built = Ride(hills, "");
    // built[1] is the ball's height. The hills go no lower than -1.5, so a ball below -3 has left
    // them and matching rides would prove little.
    ASSERT_GT(built[1], -3.0f) << "the ball fell through the hills";

    EXPECT_EQ(Ride(hills, folder), built);  // builds and saves
    auto files = test::FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    // The ride can't tell reading from building, since both give the same numbers. A new file put
    // in this one's place would have another inode.
    const ino_t saved = test::InodeOf(files[0]);
    EXPECT_EQ(Ride(hills, folder), built);  // reads
    EXPECT_EQ(test::InodeOf(files[0]), saved) << "the file was written again instead of read";

    // Other triangles get a file of their own and ride as built.
    auto higher = Hills(2.5f);
    EXPECT_EQ(Ride(higher, folder), Ride(higher, ""));
    EXPECT_EQ(test::FilesIn(folder).size(), 2u);
}

TEST(MeshCache, AShapeHasTheBoxBulletWouldFindForIt) {
    auto mesh = [](std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
        auto m = std::make_shared<TriangleMesh>();
        m->vertices = std::move(vertices);
        m->indices = std::move(indices);
        return std::shared_ptr<const TriangleMesh>(std::move(m));
    };
    // The box covers only corners of whole triangles: no index names the corner at x = 50, and
    // four indices make 4 / 3 = 1 triangle, which leaves out the corner at x = -8.
    const struct {
        const char* name;
        std::shared_ptr<const TriangleMesh> mesh;
    } cases[] = {
        {"hills", Hills(1.5f)},
        // Which zero is kept shows whether the first corner furthest out was taken.
        {"signed zeros", mesh({{-0.0f, 0, -0.0f}, {0, -0.0f, 0}, {1, 1, -0.0f}}, {0, 1, 2})},
        {"a corner no triangle uses",
         mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {50, 9, -7}}, {0, 1, 2})},
        {"a last index short of a triangle",
         mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-8, 3, 2}}, {0, 1, 2, 3})},
        {"a corner beyond Bullet's bound", mesh({{0, 0, 0}, {2e18f, 0, 0}, {0, 0, 1}}, {0, 1, 2})},
    };
    for (const auto& c : cases) {
        const auto made = bullet::MakeMeshShape(c.mesh, "");
        const TriangleMesh& m = *c.mesh;
        // The array points into the mesh's own vectors instead of copying them, so the mesh must
        // outlive it. The casts only satisfy Bullet's non-const parameters.
        btTriangleIndexVertexArray array(
            static_cast<int>(m.indices.size() / 3),
            reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
            static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(m.vertices.size()),
            const_cast<btScalar*>(&m.vertices[0].x), static_cast<int>(sizeof(Vec3)));
        const btBvhTriangleMeshShape own(&array, true, false);
        auto same = [](const btVector3& a, const btVector3& b) {
            // Bytes are compared because == takes -0 and 0 as equal. The fourth float of a
            // btVector3 is no coordinate and is left out.
            return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
        };
        EXPECT_TRUE(same(made->shape->getLocalAabbMin(), own.getLocalAabbMin())) << c.name;
        EXPECT_TRUE(same(made->shape->getLocalAabbMax(), own.getLocalAabbMax())) << c.name;
    }
}

TEST(MeshCache, ADamagedOrForeignFileIsBuiltAgainAndReplaced) {
    test::TempFolder temp;
    const std::string folder = temp.path().string() + "/shapes";
    auto hills = Hills(1.5f);
    const std::vector<float> built = Ride(hills, "");
    Ride(hills, folder);
    const auto path = test::FilesIn(folder).at(0);
    const auto size = std::filesystem::file_size(path);
    std::ifstream in(path, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string flipped = good;
    flipped[size / 2] ^= 0x40;
    std::string other_mesh = good;
    other_mesh[16] ^= 0x01;  // the key of other triangles

    for (const std::string& damaged :
         {good.substr(0, size / 3), flipped, other_mesh, std::string("not a shape")}) {
        // The temporary stream closes at the end of this statement, so the damaged bytes are in
        // the file before the ride opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(Ride(hills, folder), built);
        // The new file is compared whole with the first one, so building the same mesh must give
        // the same bytes each time.
        std::ifstream again(path, std::ios::binary);
        EXPECT_EQ(
            std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            good)
            << "the file was not replaced";
    }
}

TEST(MeshCache, AnUnwritableFolderOnlyCostsTheBuild) {
    test::TempFolder temp;
    // A plain file can't have a folder beneath it, whatever the user's rights, so the save fails
    // even for root.
    std::ofstream(temp.path().string() + "/taken") << "a file where the folder would be";
    auto hills = Hills(1.5f);
    EXPECT_EQ(Ride(hills, temp.path().string() + "/taken/shapes"), Ride(hills, ""));
}

}  // namespace
